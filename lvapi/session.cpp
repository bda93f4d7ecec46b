#include "lvapi/session.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "lvapi/status.h"
#include "platform/os/clock.h"

namespace lvapi {

namespace {

// The connect's polls: short, so that a cancel or a refusal is seen soon
// without spinning.
constexpr int kConnectSliceMs = 10;
// Larger payloads than a 16-bit length cannot be declared; what is not
// wanted is read into this and dropped.
constexpr std::size_t kDrainChunk = 1024;

bool SetBlocking(int fd, bool blocking) {
  int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0) return false;
  flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  return fcntl(fd, F_SETFL, flags) == 0;
}

bool GoOn(const ExchangeSettings& settings, std::int32_t code) {
  return settings.progress == nullptr || settings.progress(code, 0, 0, settings.user) != 0;
}

int Fail(int fd, int status) {
  close(fd);
  return status;
}

// Drops whatever arrived after an earlier command gave up on its reply.
void DrainStale(int fd) {
  std::uint8_t scrap[kDrainChunk];
  while (recv(fd, scrap, sizeof scrap, MSG_DONTWAIT) > 0) {
  }
}

bool SendAll(int fd, const std::uint8_t* bytes, std::size_t size) {
  std::size_t sent = 0;
  while (sent < size) {
    ssize_t n = send(fd, bytes + sent, size - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads exactly `size` bytes into `to` (or drops them when to is null),
// waiting at most timeout per wait and (retries + 1) waits in all across
// the whole reply (`waits` counts them).
class ReplyReader {
 public:
  ReplyReader(int fd, const ExchangeSettings& settings, std::uint8_t command)
      : fd_(fd), settings_(settings), command_(command) {}

  int Read(std::uint8_t* to, std::size_t size) {
    std::uint8_t scrap[kDrainChunk];
    std::size_t got = 0;
    while (got < size) {
      int ready = Wait();
      if (ready != kOk) return ready;
      std::uint8_t* at = to != nullptr ? to + got : scrap;
      std::size_t want = to != nullptr ? size - got : std::min(size - got, sizeof scrap);
      ssize_t n = recv(fd_, at, want, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return kSocketError;  // the device closed or reset the session
      got += static_cast<std::size_t>(n);
    }
    return kOk;
  }

 private:
  int Wait() {
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      int n = poll(&p, 1, std::max(0, settings_.timeout_ms));
      if (n > 0) return kOk;
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return kSocketError;
      if (!GoOn(settings_, static_cast<std::int32_t>(command_ | 0x80000000u))) return kCancelled;
      if (timed_out_++ >= settings_.retries) return kTimeout;
    }
  }

  int fd_;
  const ExchangeSettings& settings_;
  std::uint8_t command_;
  int timed_out_ = 0;
};

}  // namespace

SessionRequest::SessionRequest(std::uint8_t command, std::size_t total_length)
    : bytes_(std::max(total_length, kSessionHeaderSize), 0) {
  bytes_[0] = command;
  bytes_[1] = 1;
  const std::size_t payload = bytes_.size() - kSessionHeaderSize;
  bytes_[2] = static_cast<std::uint8_t>(payload >> 8);
  bytes_[3] = static_cast<std::uint8_t>(payload);
}

SessionRequest& SessionRequest::Byte(std::size_t at, std::uint8_t value) {
  bytes_.at(at) = value;
  return *this;
}

SessionRequest& SessionRequest::Le16(std::size_t at, std::uint16_t value) {
  Byte(at, static_cast<std::uint8_t>(value));
  return Byte(at + 1, static_cast<std::uint8_t>(value >> 8));
}

SessionRequest& SessionRequest::Le32(std::size_t at, std::uint32_t value) {
  Le16(at, static_cast<std::uint16_t>(value));
  return Le16(at + 2, static_cast<std::uint16_t>(value >> 16));
}

SessionRequest& SessionRequest::Raw(std::size_t at, const void* data, std::size_t size) {
  if (at + size > bytes_.size()) throw std::out_of_range("session request field");
  std::memcpy(bytes_.data() + at, data, size);
  return *this;
}

SessionRequest& SessionRequest::Text(std::size_t at, const char* text, std::size_t max_chars) {
  return Raw(at, text, strnlen(text, max_chars));
}

int ConnectSession(std::uint32_t reach, const ExchangeSettings& settings, int* fd) {
  // On Linux a connection to 0.0.0.0 reaches this host, not a device.
  if (reach == 0) return kSocketError;
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return kSocketError;
  if (!SetBlocking(s, false)) return Fail(s, kSocketError);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = reach;
  to.sin_port = htons(kSessionPort);
  if (connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 &&
      errno != EINPROGRESS) {
    return Fail(s, errno == ECONNREFUSED ? kTimeout : kSocketError);
  }
  const std::uint64_t window =
      static_cast<std::uint64_t>(std::max(1, settings.retries)) *
      static_cast<std::uint64_t>(std::max(0, settings.timeout_ms));
  const std::uint64_t start = lv::os::TickCount64();
  for (;;) {
    pollfd p{s, POLLOUT, 0};
    int n = poll(&p, 1, kConnectSliceMs);
    if (n < 0 && errno != EINTR) return Fail(s, kSocketError);
    if (n > 0) break;
    if (lv::os::TickCount64() - start >= window) return Fail(s, kTimeout);
    if (!GoOn(settings, kConnectProgressCode)) return Fail(s, kCancelled);
  }
  // Linux marks a refused connection writable too: the outcome is in
  // the socket's error.
  int error = 0;
  socklen_t length = sizeof error;
  if (getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return Fail(s, kSocketError);
  // A connection that was refused or found no way to the device is a time-out
  // to the caller; one that was reset as it completed is a socket error.
  if (error == ECONNREFUSED || error == EHOSTUNREACH || error == ENETUNREACH || error == ETIMEDOUT) {
    return Fail(s, kTimeout);
  }
  if (error != 0) return Fail(s, kSocketError);
  if (!SetBlocking(s, true)) return Fail(s, kSocketError);
  *fd = s;
  return kOk;
}

int SessionStatus(std::uint8_t command, std::uint8_t status) {
  switch (status) {
    case 1: return kOk;
    case 0: {
      // The transfer commands report success with status 0.
      switch (command) {
        case 4: case 5: case 6: case 8: case 11: case 12: case 13: return kOk;
        default: return kNotAcceptable;
      }
    }
    case 0xFB: return kDeviceBadArg;
    case 0xFC: return kDeviceBadImage;
    case 0xFD: return kTimeout;
    case 0xFE: return kDeviceFE;
    case 0xFF: return kDeviceBadImage;
    default: return kNotAcceptable;
  }
}

bool SessionSend(int fd, const std::uint8_t* bytes, std::size_t size) {
  return SendAll(fd, bytes, size);
}

int SessionReceive(int fd, const ExchangeSettings& settings, std::uint8_t command,
                   std::uint8_t* reply, std::size_t expected) {
  ReplyReader reader(fd, settings, command);
  std::uint8_t header[kSessionHeaderSize];
  int status = reader.Read(header, sizeof header);
  if (status != kOk) return status;
  const std::size_t declared = static_cast<std::size_t>((header[2] << 8) | header[3]);
  const bool fits = header[0] == command && declared + kSessionHeaderSize == expected;
  if (!fits) {
    // Read past the odd reply so that the next command starts clean.
    status = reader.Read(nullptr, declared);
    return status == kOk ? kNotAcceptable : status;
  }
  std::memcpy(reply, header, sizeof header);
  status = reader.Read(reply + kSessionHeaderSize, declared);
  if (status != kOk) return status;
  return SessionStatus(header[0], header[1]);
}

int SessionCommand(int fd, const ExchangeSettings& settings, const SessionRequest& request,
                   std::uint8_t* reply, std::size_t expected) {
  DrainStale(fd);
  if (!SendAll(fd, request.Bytes().data(), request.Bytes().size())) return kSocketError;
  return SessionReceive(fd, settings, request.Command(), reply, expected);
}

}  // namespace lvapi
