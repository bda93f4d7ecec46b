#include "lvapi/tksock/Global.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "lvapi/status.h"
#include "lvapi/tksock/port_series.h"
#include "platform/os/clock.h"

namespace lvapi {

namespace {

// The longest single sleep of a wait: replies are taken as soon as they
// arrive, the progress callback runs at least this often.
constexpr int kPollSliceMs = 10;
// Room for the replies of a full search (512 devices) arriving at once.
constexpr int kSocketReceiveBuffer = 1 << 20;

std::int64_t ElapsedMs(std::uint64_t start) {
  return static_cast<std::int64_t>(lv::os::TickCount64() - start);
}

// A broadcast-capable UDP socket; -1 when it cannot be made.
int MakeUdpSocket() {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int on = 1;
  if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
    close(fd);
    return -1;
  }
  int size = kSocketReceiveBuffer;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);  // best effort
  return fd;
}

// Makes one socket, binds it to local_addr on the port series and adds it
// to the set; a socket that gets no port is dropped without error.
int AddBoundSocket(std::uint32_t local_addr, const WaitControl& control, SocketSet* set) {
  int fd = MakeUdpSocket();
  if (fd < 0) return kSocketError;
  std::uint64_t start = lv::os::TickCount64();
  bool cancelled = false;
  int index = PortSeries::Instance().BindWaiting(fd, local_addr, [&] {
    if (ElapsedMs(start) > control.timeout_ms) return false;
    cancelled = !control.GoOn();
    return !cancelled;
  });
  if (index < 0) {
    close(fd);
    return cancelled ? kCancelled : kOk;
  }
  set->Add(BoundSocket{fd, local_addr, index});
  return kOk;
}

// Result of looking at the set once.
struct Datagram {
  bool arrived = false;
  std::size_t length = 0;  // bytes that arrived
  std::uint32_t sender = 0;
  std::uint32_t local_addr = 0;
};

// Polls the set for up to wait_ms and receives one datagram from the first
// readable socket, in set order, into the set's buffer.
int ReceiveOnce(SocketSet& set, int wait_ms, Datagram* datagram) {
  const auto& sockets = set.Sockets();
  std::vector<pollfd> fds(sockets.size());
  for (std::size_t i = 0; i < sockets.size(); ++i) fds[i] = pollfd{sockets[i].fd, POLLIN, 0};
  int ready = poll(fds.data(), fds.size(), wait_ms);
  if (ready < 0) return errno == EINTR ? kOk : kSocketError;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    if ((fds[i].revents & (POLLIN | POLLERR)) == 0) continue;
    sockaddr_in from{};
    socklen_t from_length = sizeof from;
    // MSG_TRUNC reports the datagram's real length, so one larger than the
    // buffer is seen and dropped rather than silently cut.
    ssize_t got = recvfrom(sockets[i].fd, set.Buffer(), kReceiveBufferSize, MSG_TRUNC,
                           reinterpret_cast<sockaddr*>(&from), &from_length);
    if (got < 0) {
      // ICMP errors queued on the socket say nothing about this wait.
      if (errno == EAGAIN || errno == EINTR || errno == ECONNREFUSED) return kOk;
      return kSocketError;
    }
    if (static_cast<std::size_t>(got) > kReceiveBufferSize) return kOk;
    datagram->arrived = true;
    datagram->length = static_cast<std::size_t>(got);
    datagram->sender = from.sin_addr.s_addr;
    datagram->local_addr = sockets[i].local_addr;
    return kOk;
  }
  return kOk;
}

bool Matches(const std::uint8_t* data, const Datagram& datagram, const ReplyMatch& match) {
  if (datagram.length < std::max(match.min_length, kMatchedHeaderSize)) return false;
  if (match.check_sender && datagram.sender != match.sender) return false;
  std::uint32_t request_id;
  std::memcpy(&request_id, data + 4, sizeof request_id);
  return data[0] == (match.key | kReplyBit) && data[1] == 0 && request_id == match.request_id;
}

}  // namespace

SocketSet::SocketSet() : buffer_(kReceiveBufferSize) {}

SocketSet::~SocketSet() {
  for (const BoundSocket& socket : sockets_) {
    close(socket.fd);
    PortSeries::Instance().Release(socket.port_index);
  }
}

bool WaitControl::GoOn() const {
  return progress == nullptr || progress(code, 0, 0, user) != 0;
}

int OpenSearchSet(const std::vector<std::uint32_t>& local_addrs, const WaitControl& control,
                  SocketSet* set) {
  for (std::uint32_t local : local_addrs) {
    int status = AddBoundSocket(local, control, set);
    if (status != kOk) return status;  // the set closes what it holds
  }
  return kOk;
}

int OpenExchangeSet(const WaitControl& control, SocketSet* set) {
  return AddBoundSocket(INADDR_ANY, control, set);
}

int SendToAll(const SocketSet& set, std::uint32_t dest, const void* data, std::size_t length) {
  // Linux would deliver a datagram for 0.0.0.0 to this host: never a device.
  if (dest == 0) return kSocketError;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = dest;
  to.sin_port = htons(kDevicePort);
  bool any_sent = false;
  for (const BoundSocket& socket : set.Sockets()) {
    ssize_t sent = sendto(socket.fd, data, length, MSG_NOSIGNAL,
                          reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (sent == static_cast<ssize_t>(length)) any_sent = true;
  }
  return any_sent ? kOk : kSocketError;
}

int WaitForReply(SocketSet& set, const ReplyMatch& match, const WaitControl& control,
                 std::uint8_t* reply, std::size_t size, ReceivedReply* received) {
  std::uint64_t start = lv::os::TickCount64();
  for (;;) {
    std::int64_t left = control.timeout_ms - ElapsedMs(start);
    if (left < 0) return kTimeout;
    if (!control.GoOn()) return kCancelled;
    Datagram datagram;
    int status = ReceiveOnce(set, static_cast<int>(std::min<std::int64_t>(left, kPollSliceMs)),
                             &datagram);
    if (status != kOk) return status;
    if (!datagram.arrived || !Matches(set.Buffer(), datagram, match)) continue;
    std::size_t copied = std::min(size, datagram.length);
    std::memcpy(reply, set.Buffer(), copied);
    std::memset(reply + copied, 0, size - copied);
    *received = ReceivedReply{copied, datagram.sender, datagram.local_addr};
    return kOk;
  }
}

int Exchange(SocketSet& set, std::uint32_t reach, const std::uint8_t* request,
             std::size_t request_length, const ReplyMatch& match, const ExchangeSettings& settings,
             std::uint8_t* reply, std::size_t size, ReceivedReply* received) {
  WaitControl control{settings.timeout_ms, settings.progress, settings.user, match.key};
  int sends = std::max(1, settings.retries);
  for (int sent = 1;; ++sent) {
    int status = SendToAll(set, reach, request, request_length);
    if (status != kOk) return status;
    status = WaitForReply(set, match, control, reply, size, received);
    if (status != kTimeout || sent >= sends) return status;
  }
}

}  // namespace lvapi
