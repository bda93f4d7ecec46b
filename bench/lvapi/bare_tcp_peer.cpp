/*
 * A loopback TCP peer that serves one connection on its own thread, and the two timed client runs
 * that use it as a floor. The constructor binds to an ephemeral port, reads the port back and
 * starts a thread that accepts once and hands the socket to Serve. The destructor shuts the
 * listener down before joining, so the thread is not left waiting in accept. BareRoundTrips and
 * BareStream each make their own peer and connect to it once.
 */
#include "bare_tcp_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace lvbench {

namespace {

// recv may hand back fewer bytes than asked, so this loops; a close (0) or an error returns false,
// which ends Serve's request loop.
bool ReadExactly(int fd, std::uint8_t* to, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = recv(fd, to + got, size - got, 0);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

bool SendAll(int fd, const std::uint8_t* bytes, std::size_t size) {
  std::size_t sent = 0;
  while (sent < size) {
    // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising SIGPIPE.
    const ssize_t n = send(fd, bytes + sent, size - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

BareTcpPeer::BareTcpPeer(std::uint64_t stream_length) : stream_length_(stream_length) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 1) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return;
  }
  // Binding to port 0 lets the kernel choose; getsockname gives the chosen port. On any failure
  // port_ stays 0, so Connect answers -1.
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] {
    const int fd = accept(listener_, nullptr, nullptr);
    if (fd >= 0) Serve(fd);
  });
}

BareTcpPeer::~BareTcpPeer() {
  shutdown(listener_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  close(listener_);
}

int BareTcpPeer::Connect() const {
  if (port_ == 0) return -1;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(port_);
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void BareTcpPeer::Serve(int fd) const {
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  std::uint8_t reply[4] = {0, 1, 0, 0};
  // Stream mode replies once, after stream_length bytes or when the client closes or fails first.
  if (stream_length_ > 0) {
    std::vector<std::uint8_t> chunk(65536);
    std::uint64_t got = 0;
    while (got < stream_length_) {
      const ssize_t n = recv(fd, chunk.data(), chunk.size(), 0);
      if (n <= 0) break;
      got += static_cast<std::uint64_t>(n);
    }
    SendAll(fd, reply, sizeof reply);
  } else {
    std::vector<std::uint8_t> payload;
    std::uint8_t header[4];
    while (ReadExactly(fd, header, sizeof header)) {
      // Big-endian payload length from header bytes 2 and 3: {x, y, 0x01, 0x04} means 260 bytes.
      payload.resize(static_cast<std::size_t>(header[2] << 8 | header[3]));
      if (!ReadExactly(fd, payload.data(), payload.size())) break;
      // Only reply byte 0 changes, copied from the request; bytes 1 to 3 stay 1, 0, 0.
      reply[0] = header[0];
      if (!SendAll(fd, reply, sizeof reply)) break;
    }
  }
  close(fd);
}

double BareRoundTrips(const std::vector<std::vector<std::uint8_t>>& requests) {
  BareTcpPeer peer;
  const int fd = peer.Connect();
  if (fd < 0) return -1;
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  std::uint8_t reply[4];
  auto run = [&] {
    for (const auto& request : requests) {
      if (!SendAll(fd, request.data(), request.size()) || !ReadExactly(fd, reply, sizeof reply)) {
        return false;
      }
    }
    return true;
  };
  // One untimed pass first: the peer's thread and the connection warm up,
  // as devsim's have by the time the library's pass is timed.
  bool ok = run();
  const auto start = std::chrono::steady_clock::now();
  ok = ok && run();
  const double seconds = ok ? Since(start) : -1;
  close(fd);
  return seconds;
}

double BareStream(std::uint64_t length) {
  BareTcpPeer peer(length);
  const int fd = peer.Connect();
  if (fd < 0) return -1;
  std::vector<std::uint8_t> piece(65536, 0x5a);
  std::uint8_t reply[4];
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t sent = 0;
  while (sent < length) {
    // The last piece is shorter: for 100000 bytes, 65536 then 34464.
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), length - sent));
    if (!SendAll(fd, piece.data(), size)) break;
    sent += size;
  }
  // The clock stops only after the reply, so the time covers the peer receiving every byte.
  const bool answered = ReadExactly(fd, reply, sizeof reply);
  const double seconds = Since(start);
  close(fd);
  return answered ? seconds : -1;
}

}  // namespace lvbench
