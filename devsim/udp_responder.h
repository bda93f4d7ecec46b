// What the devices answer on the management port: the search (key 1), the
// device information query (key 0x01 in its 8-byte form) and every other
// query, from each device's settings. Pure functions of the request, the
// device table and the settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "devsim/device_table.h"
#include "devsim/model/device_settings.h"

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

// The settings of device i.
using SettingsOf = std::function<const model::DeviceSettings&(int device)>;

// A request sent to a device's own address reaches that device only; a
// broadcast (all-ones, or a last octet of 255) reaches every device; any
// other destination reaches nobody. A search lists the
// devices already found: those stay silent. Any other query is answered
// only by the device at the destination, and only when the request's
// device id, type word and MAC are its own; without settings_of, queries
// go unanswered.
std::vector<Reply> Answer(const std::vector<Device>& devices, const Request& request,
                          const SettingsOf& settings_of = {});

// Status byte of a query the device refuses (a port or interface it does
// not have).
inline constexpr std::uint8_t kRefusedStatus = 0xfb;

// The 24-byte reply: key | 0x80, status 0, length, id 0, identity, address.
std::vector<std::uint8_t> IdentityReply(const Device& device);

}  // namespace devsim
