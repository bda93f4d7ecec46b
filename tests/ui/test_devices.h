// Known-model device records for the tests, on given addresses.
#pragma once

#include <arpa/inet.h>

#include <cstring>
#include <string>
#include <vector>

#include "lvadmin/core/devices/model_table.h"
#include "lvadmin/core/devlist/ds_list.h"
#include "lvapi/lvapi.h"

namespace lv::ui::test {

inline _DS_INFO Device(const char* ip, std::uint8_t mac_last) {
  _DS_INFO info{};
  info.dev_id = core::kModelTable[0].device_id;
  info.dev_type = core::kModelTable[0].type_word;
  info.reach_ip = info.dev_ip = inet_addr(ip);
  const std::uint8_t mac[6] = {0, 0x60, 0xe9, 0, 0, mac_last};
  std::memcpy(info.mac, mac, 6);
  return info;
}

// n known devices at 10.0.0.1 upwards, MACs ending 1 upwards: their
// positions in order.
inline std::vector<core::DevicePos> KnownDevices(core::RecordStore& records, int n) {
  std::vector<core::DevicePos> positions;
  for (int i = 0; i < n; ++i) {
    const std::string ip = "10.0.0." + std::to_string(i + 1);
    positions.push_back(records.FindOrAddDevice(Device(ip.c_str(), static_cast<std::uint8_t>(i + 1))).pos);
  }
  return positions;
}

// The device joins the managed list as a broadcast search would add it
// (keep: as a search that keeps the unmanaged devices).
inline core::DevicePos AddManagedDevice(core::TDsList& list, const char* ip, std::uint8_t mac_last,
                                        bool keep = false) {
  const _DS_INFO info = Device(ip, mac_last);
  list.ClearFoundList();
  list.AddFoundDevices(list.CurrentSearchToken(), &info, 1);
  list.MergeFoundDevices(keep);
  return list.ManagedIndexAt(list.ManagedCount() - 1);
}

}  // namespace lv::ui::test
