#include "devsim/channels/channel_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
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

bool CountsTheQueues(std::uint8_t command) { return command == kWaitOutputQueue || command == kCleanBufferStart; }

// The serial port number 1..16 of a channel port.
int SerialNumber(std::uint16_t port) {
  return IsCommandPort(port) ? port - kFirstCommandPort + 1 : port - kFirstDataPort + 1;
}

// What the server reads from a data session at once.
constexpr std::size_t kReceiveChunk = 4096;
// A serial port with work ticks this often, enough to pace 921600 baud
// smoothly; an idle server does not tick at all.
constexpr long kTickNs = 2'000'000;

}  // namespace

ChannelServer::ChannelServer(ChannelOptions options) : options_(std::move(options)) {
  stall_data_ = options_.stall_data;
  if (!options_.serial) return;
  for (int p = 1; p <= kSerialPorts; ++p) {
    serial_ports_.push_back(std::make_unique<SerialPort>(p, *options_.serial, [this] { Wake(); }));
  }
}

SerialPort* ChannelServer::Serial(int p) {
  if (p < 1 || p > static_cast<int>(serial_ports_.size())) return nullptr;
  return serial_ports_[static_cast<std::size_t>(p - 1)].get();
}

void ChannelServer::Wake() {
  int fd = wake_fd_.load();
  if (fd < 0) return;
  std::uint64_t one = 1;
  ssize_t written = ::write(fd, &one, sizeof one);
  (void)written;
}

bool ChannelServer::RaiseFileLimit(std::size_t devices) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  rlim_t wanted = static_cast<rlim_t>(devices) * 34 + 256;
  if (limit.rlim_cur >= wanted) return true;
  limit.rlim_cur = std::min(wanted, limit.rlim_max);
  return ::setrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= wanted;
}

bool ChannelServer::Start(std::string& error) {
  if (started_) return true;
  if ((options_.address >> 24) != 127) {
    error = "device channels listen only on loopback addresses (127.0.0.0/8)";
    return false;
  }
  loop_ = options_.loop;
  if (loop_ == nullptr) {
    own_loop_ = std::make_unique<EventLoop>();
    if (!own_loop_->Start(error)) return false;
    loop_ = own_loop_.get();
  }
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  timer_fd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  if (wake_fd_ < 0 || timer_fd_ < 0) {
    error = std::string("cannot make the server's wake-up: ") + std::strerror(errno);
    Stop();
    return false;
  }
  listeners_.reserve(2 * kSerialPorts);
  for (int i = 0; i < 2 * kSerialPorts; ++i) {
    Listener listener;
    listener.port = static_cast<std::uint16_t>(kFirstDataPort + i);
    listener.serial = Serial(SerialNumber(listener.port));
    const auto& closed = options_.closed_ports;
    listener.refused = std::find(closed.begin(), closed.end(), listener.port) != closed.end();
    if (!listener.refused && !Listen(listener, error)) {
      Stop();
      return false;
    }
    listeners_.push_back(std::move(listener));
  }
  if (options_.black_hole) {
    for (auto& listener : listeners_) FillAcceptQueue(listener);
    ::usleep(50 * 1000);  // the first connects' handshakes complete on loopback at once
  }
  // From here on the loop may call in at once.
  wake_watch_.callback = [this](std::uint32_t) {
    std::uint64_t value = 0;
    while (::read(wake_fd_.load(), &value, sizeof value) > 0) {
    }
    std::lock_guard lock(mutex_);
    Pump();
  };
  timer_watch_.callback = [this](std::uint32_t) {
    std::lock_guard lock(mutex_);
    if (!started_) return;
    std::uint64_t expirations = 0;
    ssize_t got = ::read(timer_fd_, &expirations, sizeof expirations);
    (void)got;
    Pump();
  };
  for (auto& listener : listeners_) {
    Listener* self = &listener;
    listener.listen_watch.callback = [this, self](std::uint32_t) {
      std::lock_guard lock(mutex_);
      if (self->fd >= 0) Accept(*self);
      Pump();
    };
    listener.session_watch.callback = [this, self](std::uint32_t) {
      std::lock_guard lock(mutex_);
      // An event of the same wait may come after the session stopped being
      // wanted (its port's output queue filled meanwhile): it waits.
      if (WantsRead(*self)) Receive(*self);
      Pump();
    };
  }
  std::lock_guard lock(mutex_);
  started_ = true;
  loop_->Add(wake_fd_.load(), EPOLLIN, &wake_watch_);
  loop_->Add(timer_fd_, EPOLLIN, &timer_watch_);
  for (auto& listener : listeners_) WatchListener(listener);
  return true;
}

// A listener's accepts are watched unless the port is a black hole.
void ChannelServer::WatchListener(Listener& listener) {
  if (!options_.black_hole && listener.fd >= 0) loop_->Add(listener.fd, EPOLLIN, &listener.listen_watch);
}

bool ChannelServer::Listen(Listener& listener, std::string& error) {
  listener.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  int on = 1;
  if (listener.fd >= 0) ::setsockopt(listener.fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address = Address(options_.address, listener.port);
  if (listener.fd < 0 || ::bind(listener.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener.fd, options_.black_hole ? 0 : 8) != 0) {
    error = "cannot listen on port " + std::to_string(listener.port) + ": " + std::strerror(errno);
    if (listener.fd >= 0) ::close(listener.fd);
    listener.fd = -1;
    return false;
  }
  return true;
}

bool ChannelServer::Refuse(std::uint16_t port, bool refuse) {
  std::unique_lock lock(mutex_);
  Listener* listener = Find(port);
  if (listener == nullptr || !started_) return false;
  listener->refused = refuse;
  listener->refusal_pending = true;
  Wake();
  changed_.wait_for(lock, std::chrono::seconds(5), [&] { return !listener->refusal_pending; });
  return !listener->refusal_pending && (listener->fd < 0) == refuse;
}

// Runs on the loop's thread. A refused port's listener closes (connects
// get a reset); its session, if any, goes on.
void ChannelServer::ApplyRefusals() {
  for (auto& listener : listeners_) {
    if (listener.refusal_pending) {
      listener.refusal_pending = false;
      changed_.notify_all();
    }
    if (listener.refused && listener.fd >= 0) {
      loop_->Remove(listener.fd);
      ::close(listener.fd);
      listener.fd = -1;
    } else if (!listener.refused && listener.fd < 0) {
      std::string error;
      if (Listen(listener, error)) WatchListener(listener);  // a port taken meanwhile stays refused
    }
  }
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
  if (started_) {
    // On the loop's thread, so that no callback of this server runs now or
    // later: its descriptors leave the loop before they close.
    loop_->Call([this] {
      std::lock_guard lock(mutex_);
      started_ = false;
      loop_->Remove(wake_fd_.load());
      loop_->Remove(timer_fd_);
      for (auto& listener : listeners_) {
        loop_->Remove(listener.fd);
        loop_->Remove(listener.session);
      }
    });
  }
  if (own_loop_) own_loop_->Stop();
  own_loop_.reset();
  loop_ = nullptr;
  for (auto& listener : listeners_) {
    if (listener.session >= 0) ::close(listener.session);
    for (int fd : listener.fillers) ::close(fd);
    if (listener.fd >= 0) ::close(listener.fd);
  }
  listeners_.clear();
  int wake_fd = wake_fd_.exchange(-1);
  if (wake_fd >= 0) ::close(wake_fd);
  if (timer_fd_ >= 0) ::close(timer_fd_);
  timer_fd_ = -1;
  ticking_ = false;
}

bool ChannelServer::WantsRead(const Listener& listener) const {
  if (listener.session < 0) return false;
  if (IsCommandPort(listener.port)) return true;
  if (stall_data_.load()) return false;
  // A full output queue leaves the driver's data in its TCP stream.
  return listener.serial == nullptr || listener.serial->OutputRoom() > 0;
}

void ChannelServer::Pump() {
  if (!started_) return;
  ApplyRefusals();
  bool busy = false;
  for (const auto& port : serial_ports_) port->Tick();
  for (auto& listener : listeners_) {
    if (listener.serial != nullptr) ServeSerial(listener);
  }
  for (auto& listener : listeners_) UpdateReadInterest(listener);
  for (const auto& port : serial_ports_) busy = busy || port->Busy();
  SetTicking(busy);
}

// A session is watched only while its bytes are wanted: a data session
// whose port's output queue is full (or that stalls on purpose) is left
// unread, so its bytes stay in the driver's TCP stream.
void ChannelServer::UpdateReadInterest(Listener& listener) {
  bool wanted = WantsRead(listener);
  if (wanted == listener.session_watched) return;
  if (wanted) {
    listener.session_watched = loop_->Add(listener.session, EPOLLIN, &listener.session_watch);
  } else {
    loop_->Remove(listener.session);
    listener.session_watched = false;
  }
}

void ChannelServer::SetTicking(bool on) {
  if (on == ticking_) return;
  itimerspec period{};
  if (on) period.it_interval.tv_nsec = period.it_value.tv_nsec = kTickNs;
  ::timerfd_settime(timer_fd_, 0, &period, nullptr);
  ticking_ = on;
}

// Sends what the port has for the driver on this channel, and ends the
// port's sessions when a fault asks for it.
void ChannelServer::ServeSerial(Listener& listener) {
  if (!IsCommandPort(listener.port)) {
    SendToDriver(listener);
    return;
  }
  SerialPort& port = *listener.serial;
  for (auto& chunk : port.TakeDueCommandOutput(std::chrono::steady_clock::now())) {
    if (listener.session < 0) break;
    ssize_t sent = ::send(listener.session, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) Log(ChannelEventKind::kSent, listener.port, Bytes(chunk.begin(), chunk.begin() + sent));
  }
  SessionEnd end = port.TakeSessionEnd();
  if (end != SessionEnd::kNone) EndPortSessions(port.Number(), end == SessionEnd::kReset);
}

void ChannelServer::SendToDriver(Listener& listener) {
  if (listener.session < 0) return;
  Bytes bytes = listener.serial->PeekToDriver(64 * 1024);
  if (bytes.empty()) return;
  ssize_t sent = ::send(listener.session, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (sent > 0) listener.serial->ConsumeToDriver(static_cast<std::size_t>(sent));
}

void ChannelServer::EndPortSessions(int p, bool abortive) {
  for (std::uint16_t port : {static_cast<std::uint16_t>(kFirstCommandPort + p - 1),
                             static_cast<std::uint16_t>(kFirstDataPort + p - 1)}) {
    EndSession(port, abortive);
  }
}

// Ends a port's session from our side: a reset (abortive) or a FIN.
void ChannelServer::EndSession(std::uint16_t port, bool abortive) {
  Listener* listener = Find(port);
  if (listener == nullptr || listener->session < 0) return;
  if (abortive) {
    linger hard{1, 0};
    ::setsockopt(listener->session, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  }
  CloseSession(*listener, ChannelEventKind::kClosed);
}

void ChannelServer::Accept(Listener& listener) {
  int fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return;
  if (listener.session >= 0) CloseSession(listener, ChannelEventKind::kReplaced);
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // split replies stay split
  listener.session = fd;
  listener.session_watched = false;  // Pump watches it when its bytes are wanted
  listener.pending.clear();
  if (listener.serial != nullptr && IsCommandPort(listener.port)) listener.serial->SetCommandConnected(true);
  Log(ChannelEventKind::kAccepted, listener.port);
}

bool ChannelServer::Receive(Listener& listener) {
  std::uint8_t buffer[kReceiveChunk];
  std::size_t room = sizeof buffer;
  if (listener.serial != nullptr && !IsCommandPort(listener.port)) room = std::min(room, listener.serial->OutputRoom());
  if (room == 0) return false;  // a read of 0 bytes would look like the peer's close
  ssize_t got = ::recv(listener.session, buffer, room, MSG_DONTWAIT);
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return false;
  if (got <= 0) {
    CloseSession(listener, got == 0 ? ChannelEventKind::kClosed : ChannelEventKind::kReset);
    return false;
  }
  if (!IsCommandPort(listener.port)) {
    Log(ChannelEventKind::kData, listener.port, std::vector<std::uint8_t>(buffer, buffer + got));
    if (listener.serial != nullptr) listener.serial->OnDriverData(buffer, static_cast<std::size_t>(got));
    return true;
  }
  // Command frames: [cmd][n][n bytes], possibly split or run together. The
  // serial port takes the bytes frame by frame (it keeps a split frame's
  // start until the rest comes).
  auto& pending = listener.pending;
  std::size_t given = pending.size();  // bytes of `pending` the port already has
  pending.insert(pending.end(), buffer, buffer + got);
  while (pending.size() >= 2 && pending.size() >= 2u + pending[1]) {
    std::size_t size = 2u + pending[1];
    if (listener.serial != nullptr) {
      if (CountsTheQueues(pending[0])) ReadArrivedData(listener.serial->Number());
      listener.serial->OnCommandBytes(pending.data() + given, size - given);
    }
    given = 0;
    Log(ChannelEventKind::kCommandFrame, listener.port, std::vector<std::uint8_t>(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(size)));
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(size));
  }
  if (listener.serial != nullptr && pending.size() > given) {
    listener.serial->OnCommandBytes(pending.data() + given, pending.size() - given);
  }
  return true;
}

// A device reads its network buffers as they fill: the driver's data that
// reached the port's data channel before a 47 or a 53 is in the queues those
// commands count or clean, whichever of the two sockets the loop happens to
// serve first.
void ChannelServer::ReadArrivedData(int serial_port) {
  Listener* data = Find(static_cast<std::uint16_t>(kFirstDataPort + serial_port - 1));
  while (data != nullptr && WantsRead(*data) && Receive(*data)) {
  }
}

void ChannelServer::CloseSession(Listener& listener, ChannelEventKind why) {
  if (loop_ != nullptr) loop_->Remove(listener.session);
  ::close(listener.session);
  listener.session = -1;
  listener.session_watched = false;
  listener.pending.clear();
  if (listener.serial != nullptr && IsCommandPort(listener.port)) listener.serial->SetCommandConnected(false);
  Log(why, listener.port);
}

void ChannelServer::Log(ChannelEventKind kind, std::uint16_t port, std::vector<std::uint8_t> bytes) {
  if (options_.record_events) events_.push_back({kind, port, std::move(bytes)});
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

void ChannelServer::StallData(bool stall) {
  stall_data_ = stall;
  Wake();
}

void ChannelServer::Drop(std::uint16_t port, bool abortive) {
  std::lock_guard lock(mutex_);
  EndSession(port, abortive);
}

void ChannelServer::Drop(const std::vector<std::uint16_t>& ports, bool abortive) {
  std::lock_guard lock(mutex_);
  for (std::uint16_t port : ports) EndSession(port, abortive);
}

}  // namespace devsim::channels
