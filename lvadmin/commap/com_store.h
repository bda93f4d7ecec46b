// The COM mapping in the registry store, where the driver finds it at its
// next start: the NT layout (store_nt.h) or the 9x layout (store_9x.h),
// chosen by the OS family, with the serial settings in win.ini [Ports].
#pragma once

#include <span>
#include <string>

#include "lvadmin/commap/com_map_types.h"
#include "lvadmin/commap/core_services.h"

namespace lv::commap {

enum class StoreStatus {
  kOk,
  kKeyNotCreatable,  // the parameter key could not be made: nothing written
  kWriteFailed,      // a value, key or file could not be written
};

struct StoreResult {
  StoreStatus status = StoreStatus::kOk;
  std::string detail;  // what failed, for the message
  bool ok() const { return status == StoreStatus::kOk; }
};

// Writes the new table (at most 512 entries) in one store transaction. The
// 9x layout is written as the difference from the previous table; the NT
// layout is rewritten whole.
StoreResult WriteComMapping(std::span<const _SVRCOMINFO> table, std::span<const _SVRCOMINFO> previous);

// Reads up to table.size() entries: the count read, or -1 when the NT key
// does not open (0 when the 9x key does not open).
int ReadComMapping(std::span<_SVRCOMINFO> table, const ModelLookup& models);

}  // namespace lv::commap
