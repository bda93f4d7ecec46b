// The TCP session to a device: the connection to port 4900 and the
// command exchange with its 4-byte framing (command, marker 1 / status,
// big-endian payload length). Reusable by every command that runs over a
// session: settings, login, uploads and downloads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lvapi/exchange_settings.h"

namespace lvapi {

inline constexpr std::uint16_t kSessionPort = 4900;
inline constexpr std::size_t kSessionHeaderSize = 4;
inline constexpr std::int32_t kConnectProgressCode = static_cast<std::int32_t>(0x80000001u);

// A request: the header (command, marker 1, payload length) and the payload
// bytes, written at offsets counted from the start of the request.
class SessionRequest {
 public:
  SessionRequest(std::uint8_t command, std::size_t total_length);

  std::uint8_t Command() const { return bytes_[0]; }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

  SessionRequest& Byte(std::size_t at, std::uint8_t value);
  // The interface number and the values of commands 0x44 and 0x45:
  // little-endian.
  SessionRequest& Le16(std::size_t at, std::uint16_t value);
  SessionRequest& Le32(std::size_t at, std::uint32_t value);
  // Bytes as they are: caller records and addresses.
  SessionRequest& Raw(std::size_t at, const void* data, std::size_t size);
  // A text of at most max_chars characters, zero-padded (the field is
  // already zero).
  SessionRequest& Text(std::size_t at, const char* text, std::size_t max_chars);

 private:
  std::vector<std::uint8_t> bytes_;
};

// Connects to reach:4900 within max(1, retries) x timeout. kOk with *fd
// set; kTimeout when the device refused or did not accept in time;
// kSocketError for address 0 or a socket failure; kCancelled by the
// progress callback.
int ConnectSession(std::uint32_t reach, const ExchangeSettings& settings, int* fd);

// Sends the request and reads the reply: the header, then the payload the
// header declares. Bytes left over from an earlier command are dropped
// first. The reply must have `expected` bytes in all (the reply buffer
// holds that many), the request's command and the matching length; then
// its status byte decides. A reply not complete within (retries + 1)
// waits of the timeout gives kTimeout and leaves the session open.
int SessionCommand(int fd, const ExchangeSettings& settings, const SessionRequest& request,
                   std::uint8_t* reply, std::size_t expected);

// The two halves of SessionCommand, for the transfers: the whole of
// `bytes` sent (false on a send error), and one reply read and judged.
bool SessionSend(int fd, const std::uint8_t* bytes, std::size_t size);
int SessionReceive(int fd, const ExchangeSettings& settings, std::uint8_t command,
                   std::uint8_t* reply, std::size_t expected);

// The internal status a reply's status byte stands for.
int SessionStatus(std::uint8_t command, std::uint8_t status);

}  // namespace lvapi
