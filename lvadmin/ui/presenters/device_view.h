// The device view of the Configuration function: one row per managed
// device, its status text, the compare handler and the duplicate-address
// check.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lvadmin/core/devlist/ds_list.h"
#include "lvadmin/ui/presenters/message_numbers.h"

namespace lv::ui {

// Column numbers (section "Column String") of the device view.
inline constexpr int kDeviceViewColumns[] = {10, 11, 12, 13, 14};

struct DeviceRow {
  std::int32_t managed_index = 0;  // position in the managed list
  core::DevicePos pos = -1;
  std::uint32_t reach_ip = 0;      // network order
  std::string cells[5];            // No, Model, MAC Address, IP Address, Status
};

// "", "Lock ", "Unlock ", "Fixed", "Lock Fixed" or "Unlock Fixed".
std::string DeviceStatusText(const core::DeviceRecord& record);

std::vector<DeviceRow> BuildDeviceRows(const core::TDsList& list);

// The three-way compare of two rows by column, before the sort direction:
// "No" by managed position, "IP Address" by the address as a number in host
// order, other columns by their texts in the locale's order. Equal keys
// compare 0, so a stable sort keeps their order.
int CompareDeviceRows(const DeviceRow& a, const DeviceRow& b, int column);

// The first pair (i < j) of managed devices sharing a reach address.
std::optional<std::pair<std::size_t, std::size_t>> FindDuplicateReach(const core::TDsList& list);

}  // namespace lv::ui
