// The floor the session benchmarks compare against: a bare TCP peer on
// loopback that answers each framed request (4-byte header with a
// big-endian payload length) with a bare 4-byte reply, or that swallows a
// byte stream and answers once at its end.
#pragma once

#include <cstdint>
#include <thread>
#include <vector>

namespace lvbench {

class BareTcpPeer {
 public:
  // stream_length 0: framed request/reply; otherwise one reply after that
  // many bytes.
  explicit BareTcpPeer(std::uint64_t stream_length = 0);
  ~BareTcpPeer();
  BareTcpPeer(const BareTcpPeer&) = delete;
  BareTcpPeer& operator=(const BareTcpPeer&) = delete;

  // A connected client socket (blocking), or -1.
  int Connect() const;

 private:
  void Serve(int fd) const;

  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::uint64_t stream_length_;
  std::thread thread_;
};

// Seconds for sending each request and reading its 4-byte reply on one
// connection; < 0 on a failure.
double BareRoundTrips(const std::vector<std::vector<std::uint8_t>>& requests);

// Seconds for sending `length` bytes in one stream and reading the peer's
// one reply at its end; < 0 on a failure.
double BareStream(std::uint64_t length);

}  // namespace lvbench
