#include "devsim/udp_responder.h"

#include <arpa/inet.h>

#include <cstring>

namespace devsim {

namespace {

constexpr std::uint8_t kKeySearch = 0x01;
constexpr std::size_t kShortHeader = 8;
constexpr std::size_t kListEntry = 12;

bool Listed(const Device& device, const Request& request) {
  std::size_t declared = (static_cast<std::size_t>(request.data[2]) << 8) | request.data[3];
  std::size_t length = std::min(declared, request.length);
  for (std::size_t at = kShortHeader; at + kListEntry <= length; at += kListEntry) {
    const std::uint8_t* entry = request.data + at;
    if (std::memcmp(entry, device.id_bytes.data(), 4) == 0 &&
        std::memcmp(entry + 4, device.type_bytes.data(), 2) == 0 &&
        std::memcmp(entry + 6, device.mac.data(), 6) == 0) {
      return true;
    }
  }
  return false;
}

// The limited broadcast, or a directed broadcast (last octet 255, as in
// 127.255.255.255 or 192.168.77.255).
bool IsBroadcast(std::uint32_t destination) {
  return destination == 0xffffffffu || (ntohl(destination) & 0xff) == 0xff;
}

}  // namespace

std::vector<std::uint8_t> IdentityReply(const Device& device) {
  std::vector<std::uint8_t> reply(kIdentityReplySize, 0);
  reply[0] = kKeySearch | 0x80;
  reply[3] = kIdentityReplySize;
  std::memcpy(&reply[8], device.id_bytes.data(), 4);
  std::memcpy(&reply[12], device.type_bytes.data(), 2);
  std::memcpy(&reply[14], device.mac.data(), 6);
  std::memcpy(&reply[20], &device.addr, 4);
  return reply;
}

std::vector<Reply> Answer(const std::vector<Device>& devices, const Request& request) {
  std::vector<Reply> replies;
  // Key 1 (the search and the identity query share it) with its request id.
  if (request.length < kShortHeader || request.data[0] != kKeySearch || request.data[1] != 0) {
    return replies;
  }
  const bool broadcast = IsBroadcast(request.destination);
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const Device& device = devices[i];
    if (!broadcast && device.addr != request.destination) continue;
    if (Listed(device, request)) continue;
    Reply reply{static_cast<int>(i), IdentityReply(device)};
    std::memcpy(&reply.bytes[4], request.data + 4, 4);  // echo the request id
    replies.push_back(std::move(reply));
  }
  return replies;
}

}  // namespace devsim
