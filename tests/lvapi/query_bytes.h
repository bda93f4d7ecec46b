// Byte helpers of the query tests: requests and replies written out from
// the protocol's layouts, independently of the library and devsim.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace lvtest {

using Bytes = std::vector<std::uint8_t>;

// The bytes that a call did not write keep this value.
inline constexpr std::uint8_t kUntouched = 0xee;

inline Bytes B(std::initializer_list<int> values) {
  Bytes bytes;
  for (int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
  return bytes;
}
inline Bytes Le16(unsigned v) { return B({static_cast<int>(v & 0xff), static_cast<int>(v >> 8 & 0xff)}); }
inline Bytes Le32(std::uint32_t v) {
  return B({static_cast<int>(v & 0xff), static_cast<int>(v >> 8 & 0xff),
            static_cast<int>(v >> 16 & 0xff), static_cast<int>(v >> 24)});
}
// A text zero-padded to `size` bytes.
inline Bytes Text(const char* text, std::size_t size) {
  Bytes bytes(size, 0);
  std::memcpy(bytes.data(), text, std::strlen(text));
  return bytes;
}
inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}
// bytes, then kUntouched up to `size`.
inline Bytes Pad(Bytes bytes, std::size_t size) {
  bytes.resize(size, kUntouched);
  return bytes;
}

// Device 0 of devsim's table: id 0x80007200, type word 0x7219, MAC
// 02:4c:56:00:00:01, each as its bytes on the wire.
inline Bytes Identity() {
  return B({0x00, 0x72, 0x00, 0x80, 0x19, 0x72, 0x02, 0x4c, 0x56, 0x00, 0x00, 0x01});
}

// A query request: key, status 0, big-endian length, request id 0,
// identity, payload.
inline Bytes Request(std::uint8_t key, const Bytes& payload) {
  std::size_t length = 20 + payload.size();
  return Cat({B({key, 0, static_cast<int>(length >> 8), static_cast<int>(length & 0xff), 0, 0, 0, 0}),
              Identity(), payload});
}

// A reply of `size` bytes: the header with key | 0x80, zeros, and the
// fields at their offsets.
inline Bytes Reply(std::uint8_t key, std::size_t size,
                   std::initializer_list<std::pair<std::size_t, Bytes>> fields) {
  Bytes reply = Cat({B({key | 0x80, 0, static_cast<int>(size >> 8), static_cast<int>(size & 0xff),
                        0, 0, 0, 0}),
                     Identity()});
  reply.resize(size, 0);
  for (const auto& [at, bytes] : fields) std::memcpy(reply.data() + at, bytes.data(), bytes.size());
  return reply;
}

}  // namespace lvtest
