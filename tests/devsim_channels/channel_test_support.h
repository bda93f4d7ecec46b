// Helpers of the driver-channel tests: per-process loopback addresses and
// plain TCP connects.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace channeltest {

// 127.s.third.last, s from the process id, so that two runs of these tests
// side by side listen on different addresses.
inline std::uint32_t Address(std::uint32_t third, int last) {
  auto octet = static_cast<std::uint32_t>(100 + ::getpid() % 150);
  return 0x7F000000u | octet << 16 | third << 8 | static_cast<std::uint32_t>(last);
}

// A connected socket, or -1 with errno as connect left it.
inline int Connect(std::uint32_t address, std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(address);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace channeltest
