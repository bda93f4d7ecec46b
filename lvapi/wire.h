// Byte layout helpers of the UDP management protocol.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lvapi::wire {

// Reply and request header offsets.
inline constexpr std::size_t kKey = 0;
inline constexpr std::size_t kStatus = 1;
inline constexpr std::size_t kTotalLength = 2;  // big-endian
inline constexpr std::size_t kRequestId = 4;
inline constexpr std::size_t kDeviceId = 8;
inline constexpr std::size_t kTypeWord = 12;
inline constexpr std::size_t kMac = 14;
inline constexpr std::size_t kPayload = 20;
// The short header of the search and of key 0x01: key, status, length, id.
inline constexpr std::size_t kShortHeaderSize = 8;

inline void PutBe16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value >> 8);
  at[1] = static_cast<std::uint8_t>(value);
}

// Writes key, status 0, the big-endian total length and request id 0.
inline void PutShortHeader(std::uint8_t* at, std::uint8_t key, std::uint16_t total_length) {
  at[kKey] = key;
  at[kStatus] = 0;
  PutBe16(at + kTotalLength, total_length);
  std::memset(at + kRequestId, 0, 4);
}

}  // namespace lvapi::wire
