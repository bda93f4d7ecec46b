// The operation lists that read or write a device's whole configuration.
//
// The builders decide which operations, with which arguments and in which
// order; they submit nothing. They append to a job-list target (the
// progress window), which submits the entries one after another and skips
// the rest of a device's list after a failure.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "lvadmin/core/devices/device_record.h"

namespace lv::core {

struct ListedOperation {
  DevicePos pos = -1;
  std::uint32_t code = 0;
  std::int32_t arg1 = 0;
  std::int32_t arg2 = 0;
  // Text argument (password of 0x8f1); empty optional: none.
  std::optional<std::string> text;
  bool skip_after_failure = true;
  bool operator==(const ListedOperation&) const = default;
};

class OperationListTarget {
 public:
  virtual ~OperationListTarget() = default;
  virtual void AddDevice(DevicePos pos) = 0;
  virtual void AddOperation(const ListedOperation& entry) = 0;
};

// Adds the device, then the reading of its whole configuration.
void QueueGetConfigOps(OperationListTarget& target, DevicePos pos, const DeviceSettings& device);

// Adds the device, then the writing of the groups named by tags (1..17, in
// their order; others ignored) from the new record n, compared with the old
// record o, followed by save and restart, logout, detach, attach with the
// new address and password, and the progress callback's registration.
void QueueSetConfigOps(OperationListTarget& target, DevicePos pos, const DeviceSettings& n,
                       const std::vector<int>& tags, const DeviceSettings& o);

// One write for all ports when every port gets the same value and one of
// them changes, otherwise one write per changed port (from 1).
template <typename Element>
void QueuePerPortWrites(OperationListTarget& target, DevicePos pos, const Element* next,
                        const Element* old, int ports, std::uint32_t code) {
  if (ports < 1) return;
  bool alike = true;
  for (int i = 1; i < ports; ++i) {
    if (std::memcmp(&next[i], &next[0], sizeof(Element)) != 0) alike = false;
  }
  for (int i = 0; i < ports; ++i) {
    if (std::memcmp(&next[i], &old[i], sizeof(Element)) == 0) continue;
    target.AddOperation({pos, code, alike ? 0 : i + 1, 0, std::nullopt, true});
    if (alike) return;
  }
}

}  // namespace lv::core
