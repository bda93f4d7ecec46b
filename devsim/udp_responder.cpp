/*
 * Builds the management-port replies of simulated devices from one request, with no sockets and no
 * state. Answer drops requests shorter than eight bytes or with a nonzero second byte. It then
 * sends query keys to AnswerQuery and the search key to the identity loop. Every Reply carries the
 * index of the device that answers. Every reply begins with the request key with its top bit set
 * and echoes request bytes 4–7.
 */
#include "devsim/udp_responder.h"

#include <arpa/inet.h>

#include <cstring>

#include "devsim/model/query_encoders.h"

namespace devsim {

namespace {

constexpr std::uint8_t kKeySearch = 0x01;
constexpr std::size_t kShortHeader = 8;
constexpr std::size_t kListEntry = 12;

bool Listed(const Device& device, const Request& request) {
  // The search's declared length (bytes 2–3, big-endian) is clamped to the received length, so a
  // list that claims more entries than arrived reads only what is there. Each 12-byte entry after
  // the 8-byte header holds an id (4 bytes), a type word (2) and a MAC (6).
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
  // destination is in network order, so ntohl puts its last octet in the low byte.
  return destination == 0xffffffffu || (ntohl(destination) & 0xff) == 0xff;
}

bool IsOwnIdentity(const Device& device, const Request& request) {
  return request.length >= model::kHeaderSize &&
         std::memcmp(request.data + 8, device.id_bytes.data(), 4) == 0 &&
         std::memcmp(request.data + 12, device.type_bytes.data(), 2) == 0 &&
         std::memcmp(request.data + 14, device.mac.data(), 6) == 0;
}

// The reply header: key | 0x80, status, big-endian length, the request id
// echoed, the device's identity.
void PutHeader(const Device& device, const Request& request, std::uint8_t status,
               std::vector<std::uint8_t>* reply) {
  (*reply)[0] = static_cast<std::uint8_t>(request.data[0] | 0x80);
  (*reply)[1] = status;
  (*reply)[2] = static_cast<std::uint8_t>(reply->size() >> 8);
  (*reply)[3] = static_cast<std::uint8_t>(reply->size());
  std::memcpy(reply->data() + 4, request.data + 4, 4);
  std::memcpy(reply->data() + 8, device.id_bytes.data(), 4);
  std::memcpy(reply->data() + 12, device.type_bytes.data(), 2);
  std::memcpy(reply->data() + 14, device.mac.data(), 6);
}

std::vector<Reply> AnswerQuery(const std::vector<Device>& devices, const Request& request,
                               const SettingsOf& settings_of) {
  std::vector<Reply> replies;
  if (!settings_of) return replies;
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const Device& device = devices[i];
    // Queries are never broadcast. Only the device whose address equals the destination, and whose
    // id, type and MAC match request bytes 8–19, answers.
    if (device.addr != request.destination || !IsOwnIdentity(device, request)) continue;
    auto encoded = model::EncodeQuery(settings_of(static_cast<int>(i)), request.data,
                                      request.length);
    std::vector<std::uint8_t> bytes =
        encoded ? std::move(*encoded) : std::vector<std::uint8_t>(model::kHeaderSize, 0);
    PutHeader(device, request, encoded ? 0 : kRefusedStatus, &bytes);
    replies.push_back(Reply{static_cast<int>(i), std::move(bytes)});
  }
  return replies;
}

}  // namespace

std::vector<std::uint8_t> IdentityReply(const Device& device) {
  std::vector<std::uint8_t> reply(kIdentityReplySize, 0);
  reply[0] = kKeySearch | 0x80;
  // The size, 24, fits in byte 3, so byte 2 of the big-endian length stays zero.
  reply[3] = kIdentityReplySize;
  std::memcpy(&reply[8], device.id_bytes.data(), 4);
  std::memcpy(&reply[12], device.type_bytes.data(), 2);
  std::memcpy(&reply[14], device.mac.data(), 6);
  // The address is copied as stored, in the byte order in which it is compared against request
  // destinations.
  std::memcpy(&reply[20], &device.addr, 4);
  return reply;
}

std::vector<Reply> Answer(const std::vector<Device>& devices, const Request& request,
                          const SettingsOf& settings_of) {
  std::vector<Reply> replies;
  if (request.length < kShortHeader || request.data[1] != 0) return replies;
  if (model::IsQueryKey(request.data[0])) return AnswerQuery(devices, request, settings_of);
  // Key 1: the search and the identity query share it.
  if (request.data[0] != kKeySearch) return replies;
  const bool broadcast = IsBroadcast(request.destination);
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const Device& device = devices[i];
    if (!broadcast && device.addr != request.destination) continue;
    // A device already named in the search list stays silent, so a repeated search finds only the
    // remaining devices.
    if (Listed(device, request)) continue;
    Reply reply{static_cast<int>(i), IdentityReply(device)};
    std::memcpy(&reply.bytes[4], request.data + 4, 4);  // echo the request id
    replies.push_back(std::move(reply));
  }
  return replies;
}

}  // namespace devsim
