// The difference between the committed and the working mapping, logged and
// turned into driver requests so that COM devices appear and disappear at
// once; or, as a dry run, only the answer whether anything changed.
#pragma once

#include <cstdint>
#include <vector>

#include "lvadmin/commap/com_map_types.h"
#include "lvadmin/commap/core_services.h"
#include "lvadmin/commap/driver_control.h"

namespace lv::commap {

// A driver request that did not go through.
struct RequestFailure {
  bool add = false;
  uint32_t address = 0;  // first octet most significant
  uint32_t port = 0;     // 1..16
  uint32_t com = 0;      // COM number, 256 for COM256
  ControlResult result = ControlResult::kOk;
};

struct DiffResult {
  bool changed = false;
  std::vector<RequestFailure> failures;  // empty when every request succeeded
};

struct DiffTargets {
  MappingLog* log = nullptr;         // entries 1009 and 1010
  DriverControl* driver = nullptr;   // requests; none are sent on the 9x family
};

// Removed ports first (log 1010, remove), then added ports (log 1009, add)
// and changed ports (remove then add, no log). A failed request does not
// stop the difference; it is listed in the result.
DiffResult DiffComMapping(const ComEntries& committed, const ComEntries& working, const DiffTargets& targets);

// The same comparison without log entries or requests.
bool DryRunComMapping(const ComEntries& committed, const ComEntries& working);

// Whether the working list differs from the committed one in anything the
// store keeps: the comparison above, and also servers whose ports are all
// disabled, the order of the servers and the settings of disabled ports.
// A server deleted while its ports were disabled is a change to store.
bool ComMappingChanged(const ComEntries& committed, const ComEntries& working);

}  // namespace lv::commap
