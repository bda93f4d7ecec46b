// The IP-location report listener: a UDP socket of the caller's, polled
// without waiting, one datagram read per poll. A datagram that is not a
// report (another mark, empty, longer than a report can be) is dropped
// with -1; -3 is kept for the socket's own trouble. No handle is involved;
// the results are returned as they are.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>

#include "lvapi/lvapi.h"
#include "lvapi/transfer/location_report.h"

namespace {

constexpr std::int32_t kOk = 1;
constexpr std::int32_t kNothing = -1;
// A datagram was read and dropped: it was not a report. The same result as
// nothing waiting, as callers have always had it.
constexpr std::int32_t kNotAReport = -1;
constexpr std::int32_t kSocketTrouble = -3;
constexpr std::int32_t kBadArgument = -5;

// Receive buffer asked for: reports must outlast a burst of other traffic
// on the port between two reads. The system may grant less (its limit for
// unprivileged sockets); the listener works with whatever it gets.
constexpr int kBurstReceiveBuffer = 4 << 20;

// The sockets Start opened and End has not closed: a number the caller
// kept after a failure, or after End, may meanwhile belong to another
// socket or file of the process, which Poll and End must never touch.
class ListenerSockets {
 public:
  static ListenerSockets& Instance() {
    // Never destroyed, like the handle table.
    static ListenerSockets* sockets = new ListenerSockets;
    return *sockets;
  }
  void Add(int fd) {
    std::lock_guard lock(lock_);
    open_.insert(fd);
  }
  bool Has(int fd) {
    std::lock_guard lock(lock_);
    return open_.count(fd) != 0;
  }
  // Closes under the lock, so that a new Start cannot get the number back
  // before it has left the set.
  bool Close(int fd) {
    std::lock_guard lock(lock_);
    if (open_.erase(fd) == 0) return false;
    close(fd);
    return true;
  }

 private:
  std::mutex lock_;
  std::set<int> open_;
};

}  // namespace

extern "C" {

int32_t dsc_IPLocationStart(int32_t* socket_out, uint32_t local_addr, int32_t port) {
  if (socket_out == nullptr) return kBadArgument;
  *socket_out = -1;
  if (port < 0 || port > 65535) return kSocketTrouble;
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return kSocketTrouble;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = local_addr;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return kSocketTrouble;
  }
  const int wanted = kBurstReceiveBuffer;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &wanted, sizeof wanted);
  ListenerSockets::Instance().Add(fd);
  *socket_out = fd;
  return kOk;
}

int32_t dsc_IPLocationPoll(int32_t socket_fd, void* record64) {
  if (record64 == nullptr || socket_fd == -1) return kBadArgument;
  if (!ListenerSockets::Instance().Has(socket_fd)) return kBadArgument;
  pollfd p{socket_fd, POLLIN, 0};
  const int ready = poll(&p, 1, 0);
  if (ready < 0) return kSocketTrouble;
  if (ready == 0) return kNothing;
  std::uint8_t datagram[lvapi::location::kMaxDatagram];
  // MSG_TRUNC: the datagram's real length, so that a longer one is seen.
  const ssize_t n = recv(socket_fd, datagram, sizeof datagram, MSG_TRUNC | MSG_DONTWAIT);
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? kNothing : kSocketTrouble;
  // A longer datagram is no report; it is gone from the socket like any
  // other, and the socket itself is fine.
  if (static_cast<std::size_t>(n) > sizeof datagram) return kNotAReport;
  const auto parsed = lvapi::location::ParseReport(datagram, static_cast<std::size_t>(n),
                                                   static_cast<std::uint8_t*>(record64));
  return parsed == lvapi::location::ReportParse::kOk ? kOk : kNotAReport;
}

int32_t dsc_IPLocationEnd(int32_t socket_fd) {
  return ListenerSockets::Instance().Close(socket_fd) ? kOk : kBadArgument;
}

}  // extern "C"
