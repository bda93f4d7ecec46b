// The frames between lvdrvd's I/O-manager endpoint and its clients.
//
// One stream connection per open handle, on the local socket
// $LV_RUNDIR/lvdrvd.sock (mode 0600). Every frame is
//   u32 body length | u8 kind | u32 request id | body
// little-endian, the body at most kMaxBody bytes. The first request on a
// connection is OPEN; CLOSE (or the connection's end) runs cleanup and
// close. Completions come back in any order as COMPLETE frames:
//   id | u32 status (NTSTATUS) | u32 information | output bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lv::devio {

inline constexpr std::size_t kHeaderSize = 9;
inline constexpr std::uint32_t kMaxBody = 64 * 1024;
// The most output one completion carries (its body less status and count).
inline constexpr std::uint32_t kMaxOutput = kMaxBody - 8;
inline constexpr const char* kSocketName = "lvdrvd.sock";

enum class FrameKind : std::uint8_t {
  kOpen = 1,       // body: the device name ("\\.\COM3")
  kRead = 2,       // body: u32 length
  kWrite = 3,      // body: the bytes
  kFlush = 4,      // body: empty
  kIoctl = 5,      // body: u32 code, u32 output length, input bytes
  kQueryInfo = 6,  // body: u32 information class, u32 output length
  kSetInfo = 7,    // body: u32 information class, input bytes
  kCancel = 8,     // id: the request to cancel; body empty; no completion of its own
  kClose = 9,      // body: empty; completes after cleanup and close
  kComplete = 0x80,
};

struct Frame {
  FrameKind kind = FrameKind::kComplete;
  std::uint32_t id = 0;
  std::vector<std::uint8_t> body;
};

// The path of the endpoint under the current run folder.
std::string SocketPath();

std::vector<std::uint8_t> EncodeFrame(const Frame& frame);

inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
inline std::uint32_t GetU32(const std::uint8_t* in) {
  return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
         static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

// Blocking whole-frame I/O on a stream socket. ReadFrame is false at the end
// of the stream, on an error or on a frame over the size bound.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size);
bool ReadFrame(int fd, Frame& frame);

}  // namespace lv::devio
