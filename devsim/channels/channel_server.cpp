#include "devsim/channels/channel_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace devsim::channels {
namespace {

sockaddr_in Address(std::uint32_t host_order, std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(host_order);
  return address;
}

bool IsCommandPort(std::uint16_t port) { return port >= kFirstCommandPort; }

}  // namespace

bool ChannelServer::RaiseFileLimit(std::size_t devices) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  rlim_t wanted = static_cast<rlim_t>(devices) * 34 + 256;
  if (limit.rlim_cur >= wanted) return true;
  limit.rlim_cur = std::min(wanted, limit.rlim_max);
  return ::setrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= wanted;
}

bool ChannelServer::Start(std::string& error) {
  if ((options_.address >> 24) != 127) {
    error = "device channels listen only on loopback addresses (127.0.0.0/8)";
    return false;
  }
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  for (int i = 0; i < 2 * kSerialPorts; ++i) {
    Listener listener;
    listener.port = static_cast<std::uint16_t>(kFirstDataPort + i);
    const auto& closed = options_.closed_ports;
    if (std::find(closed.begin(), closed.end(), listener.port) != closed.end()) continue;
    listener.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(listener.fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = Address(options_.address, listener.port);
    if (listener.fd < 0 || ::bind(listener.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener.fd, options_.black_hole ? 0 : 8) != 0) {
      error = "cannot listen on port " + std::to_string(listener.port) + ": " + std::strerror(errno);
      if (listener.fd >= 0) ::close(listener.fd);
      Stop();
      return false;
    }
    listeners_.push_back(std::move(listener));
  }
  if (options_.black_hole) {
    for (auto& listener : listeners_) FillAcceptQueue(listener);
    ::usleep(50 * 1000);  // the first connects' handshakes complete on loopback at once
  }
  thread_ = std::thread([this] { Run(); });
  return true;
}

// Two connects of our own per port: the first fills the accept queue of
// length one (backlog 0), the second stays unanswered like every later one.
void ChannelServer::FillAcceptQueue(Listener& listener) {
  sockaddr_in address = Address(options_.address, listener.port);
  for (int i = 0; i < 2; ++i) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    listener.fillers.push_back(fd);
    int result = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    (void)result;  // in progress: the handshake completes in the kernel
  }
}

void ChannelServer::Stop() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    std::uint64_t one = 1;
    ssize_t written = ::write(wake_fd_, &one, sizeof one);
    (void)written;
    thread_.join();
  }
  for (auto& listener : listeners_) {
    if (listener.session >= 0) ::close(listener.session);
    for (int fd : listener.fillers) ::close(fd);
    ::close(listener.fd);
  }
  listeners_.clear();
  if (wake_fd_ >= 0) ::close(wake_fd_);
  wake_fd_ = -1;
}

void ChannelServer::Run() {
  for (;;) {
    std::vector<pollfd> fds;
    std::vector<std::pair<Listener*, bool>> owners;  // listener, is-session
    {
      std::lock_guard lock(mutex_);
      if (stop_) return;
      fds.push_back({wake_fd_, POLLIN, 0});
      owners.push_back({nullptr, false});
      for (auto& listener : listeners_) {
        if (!options_.black_hole) {
          fds.push_back({listener.fd, POLLIN, 0});
          owners.push_back({&listener, false});
        }
        if (listener.session >= 0 && (IsCommandPort(listener.port) || !options_.stall_data)) {
          fds.push_back({listener.session, POLLIN, 0});
          owners.push_back({&listener, true});
        }
      }
    }
    if (::poll(fds.data(), fds.size(), 50) < 0 && errno != EINTR) return;
    for (std::size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      std::lock_guard lock(mutex_);
      if (owners[i].second) {
        if (owners[i].first->session == fds[i].fd) Receive(*owners[i].first);
      } else {
        Accept(*owners[i].first);
      }
    }
    std::uint64_t value = 0;
    while (::read(wake_fd_, &value, sizeof value) > 0) {
    }
  }
}

void ChannelServer::Accept(Listener& listener) {
  int fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return;
  if (listener.session >= 0) CloseSession(listener, ChannelEventKind::kReplaced);
  listener.session = fd;
  listener.pending.clear();
  Log(ChannelEventKind::kAccepted, listener.port);
}

void ChannelServer::Receive(Listener& listener) {
  std::uint8_t buffer[4096];
  ssize_t got = ::recv(listener.session, buffer, sizeof buffer, 0);
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (got <= 0) {
    CloseSession(listener, got == 0 ? ChannelEventKind::kClosed : ChannelEventKind::kReset);
    return;
  }
  if (!IsCommandPort(listener.port)) {
    Log(ChannelEventKind::kData, listener.port, std::vector<std::uint8_t>(buffer, buffer + got));
    return;
  }
  // Command frames: [cmd][n][n bytes], possibly split or run together.
  auto& pending = listener.pending;
  pending.insert(pending.end(), buffer, buffer + got);
  while (pending.size() >= 2 && pending.size() >= 2u + pending[1]) {
    std::size_t size = 2u + pending[1];
    Log(ChannelEventKind::kCommandFrame, listener.port, std::vector<std::uint8_t>(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(size)));
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(size));
  }
}

void ChannelServer::CloseSession(Listener& listener, ChannelEventKind why) {
  ::close(listener.session);
  listener.session = -1;
  listener.pending.clear();
  Log(why, listener.port);
}

void ChannelServer::Log(ChannelEventKind kind, std::uint16_t port, std::vector<std::uint8_t> bytes) {
  events_.push_back({kind, port, std::move(bytes)});
  changed_.notify_all();
}

std::vector<ChannelEvent> ChannelServer::Events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

bool ChannelServer::WaitFor(const std::function<bool(const ChannelEvent&)>& match,
                            std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] {
    for (const auto& event : events_) {
      if (match(event)) return true;
    }
    return false;
  });
}

ChannelServer::Listener* ChannelServer::Find(std::uint16_t port) {
  for (auto& listener : listeners_) {
    if (listener.port == port) return &listener;
  }
  return nullptr;
}

bool ChannelServer::Send(std::uint16_t port, const std::vector<std::uint8_t>& bytes) {
  std::lock_guard lock(mutex_);
  Listener* listener = Find(port);
  if (listener == nullptr || listener->session < 0) return false;
  return ::send(listener->session, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

void ChannelServer::Drop(std::uint16_t port, bool abortive) {
  std::lock_guard lock(mutex_);
  Listener* listener = Find(port);
  if (listener == nullptr || listener->session < 0) return;
  if (abortive) {
    linger hard{1, 0};
    ::setsockopt(listener->session, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  }
  CloseSession(*listener, ChannelEventKind::kClosed);
}

}  // namespace devsim::channels
