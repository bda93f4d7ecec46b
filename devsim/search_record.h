// The record of an emulated device as a search over loopback reports it:
// the identity bytes as they travel, the device's own address as both its
// reported and reach address, and 127.0.0.1 as the local interface.
#pragma once

#include <arpa/inet.h>

#include <cstring>

#include "devsim/device_table.h"
#include "lvapi/lvapi.h"

namespace devsim {

inline _DS_INFO SearchRecordOf(const Device& device) {
  _DS_INFO info{};
  std::memcpy(&info.dev_id, device.id_bytes.data(), 4);
  std::memcpy(&info.dev_type, device.type_bytes.data(), 2);
  std::memcpy(info.mac, device.mac.data(), 6);
  info.dev_ip = info.reach_ip = device.addr;
  info.local_ip = inet_addr("127.0.0.1");
  return info;
}

}  // namespace devsim
