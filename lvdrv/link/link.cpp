#include "lvdrv/link/link.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>

#include "lvdrv/kernel/fail_point.h"
#include "lvdrv/kernel/open_files.h"
#include "lvdrv/main/driver.h"
#include "platform/time/time_constants.h"

namespace lvdrv {
namespace {

using Clock = std::chrono::steady_clock;
using link::LinkConnection;

void Signal(int fd) {
  std::uint64_t one = 1;
  ssize_t written = ::write(fd, &one, sizeof one);
  (void)written;
}

void Drain(int fd) {
  std::uint64_t value = 0;
  while (::read(fd, &value, sizeof value) > 0) {
  }
}

int NewSocket() { return ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

// Both locks of a connection: its socket may change.
struct BothLocks {
  explicit BothLocks(LinkConnection& connection)
      : send(connection.send_mutex), receive(connection.receive_mutex) {}
  std::lock_guard<std::mutex> send;
  std::lock_guard<std::mutex> receive;
};

// Waits for `events` on `fd`. False on a disconnect (the connection's
// wake-up), an abort (close, unload) or the deadline.
bool WaitSocket(int fd, int wake_fd, int abort_fd, short events, std::optional<Clock::time_point> deadline) {
  for (;;) {
    int wait_ms = -1;
    if (deadline) {
      // Past the deadline the socket is still looked at once: a thread
      // that ran late must not call a connection that came in time lost.
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      wait_ms = static_cast<int>(std::max<decltype(left)>(left, 0));
    }
    pollfd fds[3] = {{fd, events, 0}, {wake_fd, POLLIN, 0}, {abort_fd, POLLIN, 0}};
    int ready = ::poll(fds, 3, wait_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    if (fds[1].revents != 0 || fds[2].revents != 0) return false;
    if (fds[0].revents != 0) return true;
  }
}

// Closes a socket: abortive (reset) or graceful (FIN after the unread
// bytes are taken, so that close does not turn into a reset).
void CloseSocket(int fd, bool abortive) {
  if (fd < 0) return;
  if (abortive) {
    linger hard{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  } else {
    ::shutdown(fd, SHUT_WR);
    std::uint8_t sink[1024];
    while (::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
    }
  }
  ::close(fd);
}

bool IsData(const PortExtension& port, const LinkConnection& connection) { return &connection == &port.data; }

// Tells the pty bridge, when it reads on demand, to look at the data
// connection again.
void AttentionIfOnDemand(PortExtension& port) {
  if (port.on_demand_reads.load()) Signal(port.bridge_attention);
}

std::uint32_t DataEvents(const PortExtension& port) {
  // Reading on demand, the bridge polls the socket itself: the reactor only
  // watches for the peer going away.
  return port.on_demand_reads.load() ? (EPOLLRDHUP | EPOLLET) : (EPOLLIN | EPOLLRDHUP | EPOLLET);
}

void DisconnectOne(PortExtension& port, LinkConnection& connection, bool abortive) {
  Signal(connection.wake_fd);  // a waiting sender or connect lets go
  {
    BothLocks lock(connection);
    if (auto id = connection.reactor_id.exchange(0); id != 0) port.globals->tcp.Remove(id);
    CloseSocket(connection.fd, abortive);
    connection.fd = -1;
    ++connection.generation;
    connection.flags.fetch_and(~link::kLinkConnected);
  }
  if (IsData(port, connection)) AttentionIfOnDemand(port);
}

// The event handler of one connection; `command` tells which.
void OnSocketEvent(PortExtension& port, LinkConnection& connection, bool command, std::uint32_t events) {
  bool lost = (events & (EPOLLHUP | EPOLLERR | EPOLLRDHUP)) != 0 && !command;
  // Data: the receive thread reads it (also what came before a close).
  if (!command && (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0 && !port.on_demand_reads.load()) {
    port.read_poll_thread.wake.Release();
  }
  if (command && (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0) {
    std::uint8_t buffer[1280];
    for (;;) {
      ssize_t got = ::recv(connection.fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (got > 0) {
        LinkCmdReceive(port, buffer, static_cast<std::size_t>(got));
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      lost = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
      break;
    }
  }
  if (!lost) return;
  // From the reactor thread Remove returns at once. The id stays: a
  // disconnect removes it again, which waits until this call has ended
  // before it closes the socket.
  if (auto id = connection.reactor_id.load(); id != 0) port.globals->tcp.Remove(id);
  if (command) {
    LinkCmdDisconnect(port);
  } else {
    LinkDataDisconnect(port);
  }
}

bool Signalled(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1;
}

// Connects one connection. The wait for the peer holds no lock, so that
// senders and receivers of the port are never held up by it; a disconnect
// meanwhile ends the wait and keeps the socket from being installed.
// STATUS_SUCCESS; STATUS_HOST_UNREACHABLE when the device server did not
// take the connection (refused, no answer in time, no way there);
// STATUS_CANCELLED when a close or an unload ended the wait;
// STATUS_INSUFFICIENT_RESOURCES when there was no socket for it.
NTSTATUS ConnectOne(PortExtension& port, LinkConnection& connection, bool command, std::uint16_t remote_port,
                    std::optional<std::chrono::milliseconds> timeout) {
  std::uint64_t generation = 0;
  {
    BothLocks lock(connection);
    // Every connect takes a fresh socket: a TCP socket connects only once.
    if (auto id = connection.reactor_id.exchange(0); id != 0) port.globals->tcp.Remove(id);
    CloseSocket(connection.fd, true);
    connection.fd = -1;
    connection.flags.fetch_and(~link::kLinkConnected);
    Drain(connection.wake_fd);
    generation = ++connection.generation;
    connection.remote_address = port.config.server_address;
    connection.remote_port = remote_port;
  }
  // The connects of an open make the socket its session was promised; a
  // reconnect replaces one it closed.
  const bool opening = (port.flags.load() & kPortSessionOpen) == 0 && port.config.device != nullptr;
  int fd = opening ? kernel::FilesMake(port.config.device->session_files, NewSocket) : NewSocket();
  if (fd < 0) return STATUS_INSUFFICIENT_RESOURCES;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(remote_port);
  address.sin_addr.s_addr = htonl(port.config.server_address);
  std::optional<Clock::time_point> deadline;
  if (timeout) deadline = Clock::now() + *timeout;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    int error = 0;
    socklen_t size = sizeof error;
    if (errno != EINPROGRESS || !WaitSocket(fd, connection.wake_fd, port.abort_fd, POLLOUT, deadline) ||
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
      CloseSocket(fd, true);
      return Signalled(port.abort_fd) ? STATUS_CANCELLED : STATUS_HOST_UNREACHABLE;
    }
  }
  // Small writes (commands, single characters) go out at once.
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  {
    BothLocks lock(connection);
    if (connection.generation != generation) {
      CloseSocket(fd, true);
      return STATUS_CANCELLED;
    }
    connection.fd = fd;
    connection.flags.fetch_or(link::kLinkConnected);
    std::uint32_t events = command ? (EPOLLIN | EPOLLRDHUP) : DataEvents(port);
    connection.reactor_id = port.globals->tcp.Add(fd, events, [&port, &connection, command](std::uint32_t ev) {
      OnSocketEvent(port, connection, command, ev);
    });
    if (connection.reactor_id.load() == 0) {
      connection.flags.fetch_and(~link::kLinkConnected);
      CloseSocket(fd, true);
      connection.fd = -1;
      return STATUS_INSUFFICIENT_RESOURCES;
    }
  }
  if (!command) AttentionIfOnDemand(port);
  return STATUS_SUCCESS;
}

// Sends all bytes unless the connection drops, the port aborts or the
// deadline passes. Holds only the send side while it waits for room.
bool SendAll(PortExtension& port, LinkConnection& connection, const std::uint8_t* bytes, std::size_t length,
             std::optional<Clock::time_point> deadline, std::size_t& sent,
             std::optional<std::uint64_t> generation = std::nullopt) {
  sent = 0;
  std::lock_guard lock(connection.send_mutex);
  while (sent < length) {
    if (connection.fd < 0 || !connection.Connected()) return false;
    if (generation && connection.generation.load() != *generation) return false;
    ssize_t n = ::send(connection.fd, bytes + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
        WaitSocket(connection.fd, connection.wake_fd, port.abort_fd, POLLOUT, deadline)) {
      continue;
    }
    return false;
  }
  return true;
}

std::optional<std::chrono::milliseconds> ConnectTimeout(const PortExtension& port) {
  if ((port.flags.load() & kPortReconnecting) != 0) return lv::timing::Scaled(lv::timing::kDrvReconnectConnectTimeout);
  DWORD seconds = port.globals->open_timeout;
  if (seconds >= 1 && seconds <= 47) return lv::timing::Scaled(std::chrono::milliseconds(seconds * 1000));
  return std::nullopt;
}

}  // namespace

bool LinkInit(DriverGlobals& globals) {
  bool started = !kernel::FailPointHit(kernel::FailPoint::kTransport) && globals.tcp.Start();
  globals.tcp_valid.store(started);
  return started;
}

void LinkRelease(DriverGlobals& globals) {
  globals.tcp.Stop();
  globals.tcp_valid.store(false);
}

bool LinkOpen(PortExtension& port) {
  for (LinkConnection* connection : {&port.command, &port.data}) {
    if (connection->wake_fd < 0) return false;
    connection->flags.fetch_or(link::kLinkOpened);
  }
  return port.abort_fd >= 0;
}

void LinkClose(PortExtension& port) {
  for (LinkConnection* connection : {&port.command, &port.data}) {
    BothLocks lock(*connection);
    if (auto id = connection->reactor_id.exchange(0); id != 0) port.globals->tcp.Remove(id);
    CloseSocket(connection->fd, true);
    connection->fd = -1;
    ++connection->generation;
    connection->flags.store(0);
  }
}

bool LinkSetEvent(PortExtension& port) {
  port.data.flags.fetch_or(link::kLinkDisconnectHandler);
  port.command.flags.fetch_or(link::kLinkDisconnectHandler | link::kLinkReceiveHandler);
  return true;
}

NTSTATUS LinkConnectStatus(PortExtension& port) {
  auto timeout = ConnectTimeout(port);
  auto p = static_cast<std::uint16_t>(port.config.port);
  NTSTATUS status = ConnectOne(port, port.command, true, static_cast<std::uint16_t>(kCommandPortBase + p), timeout);
  if (!NT_SUCCESS(status)) return status;
  return ConnectOne(port, port.data, false, static_cast<std::uint16_t>(kDataPortBase + p), timeout);
}

bool LinkConnect(PortExtension& port) { return NT_SUCCESS(LinkConnectStatus(port)); }

void LinkDisconnect(PortExtension& port) {
  bool abortive = (port.flags.load() & kPortReconnecting) != 0;
  DisconnectOne(port, port.command, abortive);
  DisconnectOne(port, port.data, abortive);
}

bool LinkWriteCmdTcpWithTimeout(PortExtension& port, const std::uint8_t* bytes, std::size_t length,
                                DWORD timeout_10ms, std::optional<std::uint64_t> generation) {
  std::optional<Clock::time_point> deadline;
  if (timeout_10ms != 0) deadline = Clock::now() + std::chrono::milliseconds(timeout_10ms * 10ull);
  std::size_t sent = 0;
  return SendAll(port, port.command, bytes, length, deadline, sent, generation);
}

std::uint64_t LinkCommandGeneration(const PortExtension& port) { return port.command.generation.load(); }

bool LinkWriteDataTcp1(PortExtension& port, const std::uint8_t* bytes, std::size_t length, std::size_t& sent,
                       std::optional<std::uint64_t> generation) {
  bool done = SendAll(port, port.data, bytes, length, std::nullopt, sent, generation);
  if (sent > 0) port.traffic.store(true);
  return done;
}

std::size_t LinkTrySendData(PortExtension& port, const std::uint8_t* bytes, std::size_t length) {
  LinkConnection& connection = port.data;
  std::unique_lock lock(connection.send_mutex, std::try_to_lock);
  if (!lock.owns_lock() || connection.fd < 0 || !connection.Connected()) return 0;
  std::size_t sent = 0;
  while (sent < length) {
    ssize_t n = ::send(connection.fd, bytes + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  if (sent > 0) port.traffic.store(true);
  return sent;
}

std::unique_lock<std::mutex> LinkLockReceive(PortExtension& port) {
  return std::unique_lock<std::mutex>(port.data.receive_mutex);
}

long LinkReadData(PortExtension& port, std::uint8_t* buffer, std::size_t length) {
  LinkConnection& connection = port.data;
  for (;;) {
    if (connection.fd < 0) return -1;
    ssize_t got = ::recv(connection.fd, buffer, length, MSG_DONTWAIT);
    if (got > 0) {
      port.traffic.store(true);
      return got;
    }
    if (got == 0) return 0;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? kLinkNoData : -1;
  }
}

int LinkDataSocket(PortExtension& port) { return port.data.fd; }

std::uint64_t LinkDataGeneration(const PortExtension& port) { return port.data.generation.load(); }

void LinkSetOnDemandReads(PortExtension& port, bool on) {
  auto lock = LinkLockReceive(port);
  port.on_demand_reads.store(on);
  if (auto id = port.data.reactor_id.load(); id != 0) port.globals->tcp.Modify(id, DataEvents(port));
}

void LinkSignalAttention(PortExtension& port) { AttentionIfOnDemand(port); }

void LinkCmdReceive(PortExtension& port, const std::uint8_t* bytes, std::size_t length) {
  port.traffic.store(true);
  std::lock_guard lock(port.hooks_mutex);
  if (port.command_receiver) port.command_receiver(bytes, length);
}

namespace {
// Also without session recovery: the keep-alive thread logs the loss.
void WakeKeepalive(PortExtension& port) {
  std::lock_guard lock(port.hooks_mutex);
  if (port.wake_keepalive) port.wake_keepalive();
}
}  // namespace

void LinkCmdDisconnect(PortExtension& port) {
  port.command.flags.fetch_and(~link::kLinkConnected);
  WakeKeepalive(port);
}

void LinkDataDisconnect(PortExtension& port) {
  port.data.flags.fetch_and(~link::kLinkConnected);
  AttentionIfOnDemand(port);
  WakeKeepalive(port);
}

void LinkInterrupt(PortExtension& port) { Signal(port.abort_fd); }

void LinkClearInterrupt(PortExtension& port) { Drain(port.abort_fd); }

}  // namespace lvdrv
