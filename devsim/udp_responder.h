// What the devices answer on the management port: the search (key 1) and
// the device information query (key 0x01 in its 8-byte form). Pure
// functions of the request and the device table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "devsim/device_table.h"

namespace devsim {

inline constexpr std::uint16_t kManagementPort = 4800;
inline constexpr std::size_t kIdentityReplySize = 24;

struct Request {
  const std::uint8_t* data = nullptr;
  std::size_t length = 0;
  std::uint32_t destination = 0;  // the address the request was sent to
};

struct Reply {
  int device = 0;
  std::vector<std::uint8_t> bytes;
};

// A request sent to a device's own address reaches that device only; a
// broadcast (all-ones, or a last octet of 255) reaches every device; any
// other destination reaches nobody. A search lists the
// devices already found: those stay silent.
std::vector<Reply> Answer(const std::vector<Device>& devices, const Request& request);

// The 24-byte reply: key | 0x80, status 0, length, id 0, identity, address.
std::vector<std::uint8_t> IdentityReply(const Device& device);

}  // namespace devsim
