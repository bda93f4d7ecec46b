// A known-model device record for the tests, on a given address.
#pragma once

#include <arpa/inet.h>

#include <cstring>

#include "lvadmin/core/devices/model_table.h"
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

}  // namespace lv::ui::test
