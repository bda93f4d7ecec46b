// The record of a devsim device as a unicast search over loopback gives
// it (flags bit 0: no neighbour entry or route is made around commands).
#pragma once

#include <arpa/inet.h>

#include <cstring>

#include "devsim/device_table.h"
#include "lvapi/lvapi.h"

namespace lvbench {

inline _DS_INFO UnicastRecordOf(const devsim::Device& device) {
  _DS_INFO info{};
  std::memcpy(&info.dev_id, device.id_bytes.data(), 4);
  std::memcpy(&info.dev_type, device.type_bytes.data(), 2);
  std::memcpy(info.mac, device.mac.data(), 6);
  info.dev_ip = info.reach_ip = device.addr;
  info.local_ip = inet_addr("127.0.0.1");
  info.flags = DSC_FLAG_UNICAST;
  return info;
}

}  // namespace lvbench
