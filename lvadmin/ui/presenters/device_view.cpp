/*
 * Builds one row per managed device for the device view, compares rows for sorting and finds
 * managed devices that share a reach address. Each row keeps the device's position and raw reach
 * address next to its texts, so that the IP column can be sorted as a number rather than as text.
 */
#include "lvadmin/ui/presenters/device_view.h"

#include <arpa/inet.h>

#include <cstring>

#include "lvadmin/core/devices/device_layouts.h"
#include "lvadmin/core/devices/model_table.h"
#include "lvadmin/core/shared/address_text.h"

namespace lv::ui {

std::string DeviceStatusText(const core::DeviceRecord& record) {
  std::string text;
  if (core::HasPassword(record.settings)) {
    // A device without a password gets no lock word at all.
    text = record.HasState(core::kUnlocked) ? "Unlock " : "Lock ";
  }
  if (record.HasState(core::kKept)) text += "Fixed";
  return text;
}

std::vector<DeviceRow> BuildDeviceRows(const core::TDsList& list) {
  std::vector<DeviceRow> rows;
  for (std::size_t i = 0; i < list.ManagedCount(); ++i) {
    const core::DevicePos pos = list.ManagedIndexAt(i);
    const core::DeviceRecord* record = list.ManagedDevice(i);
    // A missing record is skipped, but later rows still number themselves from their managed
    // index, leaving a gap.
    if (record == nullptr) continue;
    const _DS_INFO info = list.Records().InfoAt(pos);
    DeviceRow row;
    row.managed_index = static_cast<std::int32_t>(i);
    row.pos = pos;
    row.reach_ip = info.reach_ip;
    row.cells[0] = std::to_string(i + 1);
    row.cells[1] = core::ModelName(info.dev_id, info.dev_type);
    row.cells[2] = core::MacText(info.mac);
    row.cells[3] = core::IpText(info.reach_ip, false);
    row.cells[4] = DeviceStatusText(*record);
    rows.push_back(std::move(row));
  }
  return rows;
}

namespace {
int Sign(long long v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
}  // namespace

int CompareDeviceRows(const DeviceRow& a, const DeviceRow& b, int column) {
  if (column == 0) return Sign(static_cast<long long>(a.managed_index) - b.managed_index);
  if (column == 3) {
    return Sign(static_cast<long long>(ntohl(a.reach_ip)) - static_cast<long long>(ntohl(b.reach_ip)));
  }
  if (column < 1 || column > 4) return 0;
  return Sign(std::strcoll(a.cells[column].c_str(), b.cells[column].c_str()));
}

// Pairwise scan, quadratic in the managed count; the lowest i, then its lowest j, is returned.
std::optional<std::pair<std::size_t, std::size_t>> FindDuplicateReach(const core::TDsList& list) {
  const std::size_t n = list.ManagedCount();
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t a = list.Records().InfoAt(list.ManagedIndexAt(i)).reach_ip;
    for (std::size_t j = i + 1; j < n; ++j) {
      if (list.Records().InfoAt(list.ManagedIndexAt(j)).reach_ip == a) return std::make_pair(i, j);
    }
  }
  return std::nullopt;
}

}  // namespace lv::ui
