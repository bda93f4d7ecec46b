/*
 * Runs the UDP side of the emulated devices on one background thread. Start binds one non-blocking
 * socket to the configured port on every local address, and Run polls it together with an eventfd
 * that Stop writes to. Each datagram is checked against the source filter, logged, and answered
 * through Answer under settings_lock_. Each reply then passes through the device's faults and is
 * either sent at once or queued in pending_, which is kept sorted by due tick for SendDue.
 * Settings are made per device on first use, live_ holds each device's current address, and
 * watchers and address listeners run on the changing thread outside settings_lock_.
 */
#include "devsim/engine.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "devsim/udp_responder.h"
#include "platform/os/clock.h"

namespace devsim {

namespace {

// The longest single wait for a delayed reply (the clock is checked again).
constexpr std::uint64_t kLongestWaitMs = 60'000;
// Size asked for the socket's receive buffer, 1 MiB; Start does not check whether it was granted.
constexpr int kReceiveBuffer = 1 << 20;

// Copies the bytes into the entry, so the log does not depend on buffer_, which the next receive
// overwrites.
LoggedDatagram Logged(LoggedDatagram::Direction direction, std::uint32_t from_addr,
                      std::uint16_t from_port, std::uint32_t to_addr, std::uint16_t to_port,
                      const std::uint8_t* data, std::size_t length) {
  LoggedDatagram entry;
  entry.direction = direction;
  entry.from_addr = from_addr;
  entry.from_port = from_port;
  entry.to_addr = to_addr;
  entry.to_port = to_port;
  entry.bytes.assign(data, data + length);
  return entry;
}

// Room for one packet-info control message.
struct PacketInfoControl {
  // Aligned as a cmsghdr so the CMSG_ macros may walk it, and zeroed so Send fills a clean header.
  alignas(cmsghdr) char bytes[CMSG_SPACE(sizeof(in_pktinfo))] = {};
};

// A message over one buffer, an address and the packet-info control room.
msghdr Message(sockaddr_in* address, iovec* iov, PacketInfoControl* control) {
  // Serves both recvmsg and sendmsg: on receive the kernel fills the address and control room and
  // shrinks msg_controllen to what it wrote.
  msghdr message{};
  message.msg_name = address;
  message.msg_namelen = sizeof *address;
  message.msg_iov = iov;
  message.msg_iovlen = 1;
  message.msg_control = control->bytes;
  message.msg_controllen = sizeof control->bytes;
  return message;
}

}  // namespace

// live_ starts as a copy of devices_, so every device answers at its configured address; this
// needs devices_ declared before live_.
Engine::Engine(EngineConfig config)
    : config_(std::move(config)), devices_(MakeDevices(config_.addresses)), live_(devices_) {
  for (const Prefix& prefix : config_.extra_sources) filter_.Allow(prefix);
}

Engine::~Engine() { Stop(); }

std::string Engine::Start() {
  // Non-blocking, so recvmsg returns at once on an empty queue and the drain loop in Run ends.
  fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0) return std::string("socket: ") + std::strerror(errno);
  int on = 1;
  int size = kReceiveBuffer;
  setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  // The destination of each request tells which device it is for; replies
  // leave from that device's own address.
  if (setsockopt(fd_, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0) {
    return std::string("IP_PKTINFO: ") + std::strerror(errno);
  }
  // The zero address binds the port on every local address; which device a request is for comes
  // from IP_PKTINFO.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(config_.port);
  if (bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    std::string error = "bind to UDP port " + std::to_string(config_.port) + ": " +
                        std::strerror(errno);
    close(fd_);
    fd_ = -1;
    return error;
  }
  wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Reset so the engine can run again after a Stop.
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
  return {};
}

// Can be called without Start and more than once: the join happens only while the thread runs, and
// a descriptor is closed only while set.
void Engine::Stop() {
  if (thread_.joinable()) {
    stop_ = true;
    // Makes poll return at once even when it waits with no timeout, so the thread sees stop_
    // without delay.
    std::uint64_t one = 1;
    if (write(wake_fd_, &one, sizeof one) < 0) { /* an eventfd write does not fail */ }
    thread_.join();
  }
  if (fd_ >= 0) close(fd_);
  if (wake_fd_ >= 0) close(wake_fd_);
  fd_ = wake_fd_ = -1;
}

void Engine::Run() {
  // The wake eventfd is never read: once it fires, stop_ is already true and the loop ends.
  while (!stop_) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    if (poll(fds, 2, NextWaitMs()) < 0 && errno != EINTR) break;
    // At most 64 datagrams per pass, so a steady stream of requests cannot hold SendDue back past
    // the due ticks.
    if ((fds[0].revents & POLLIN) != 0) {
      // Drain what is queued, then look at due replies again.
      for (int i = 0; i < 64 && !stop_ && HandleDatagram(); ++i) {
      }
    }
    SendDue();
  }
}

// Without delayed replies the thread sleeps until a datagram or Stop().
int Engine::NextWaitMs() const {
  // -1 makes poll wait with no timeout. pending_ is sorted by due_ms, so its front is the
  // earliest.
  if (pending_.empty()) return -1;
  std::uint64_t now = lv::os::TickCount64();
  std::uint64_t due = pending_.front().due_ms;
  // Example: now 1000 and due 1250 give 250 ms; due 900 gives 0; due 91000 is capped at 60000.
  return due <= now ? 0 : static_cast<int>(std::min<std::uint64_t>(due - now, kLongestWaitMs));
}

bool Engine::HandleDatagram() {
  // 65536 bytes hold any IPv4 UDP payload; the same buffer serves every receive.
  std::vector<std::uint8_t>& buffer = buffer_;
  sockaddr_in from{};
  iovec iov{buffer.data(), buffer.size()};
  PacketInfoControl control;
  msghdr message = Message(&from, &iov, &control);
  ssize_t got = recvmsg(fd_, &message, MSG_DONTWAIT);
  // The queue is empty (or the receive failed), so the burst ends and the send count starts again
  // at zero.
  if (got < 0) {
    sent_in_burst_ = 0;
    return false;
  }
  // Stays 0 when the kernel gave no packet-info message.
  std::uint32_t destination = 0;
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
      in_pktinfo info;
      std::memcpy(&info, CMSG_DATA(c), sizeof info);
      destination = info.ipi_addr.s_addr;
    }
  }
  const std::uint32_t source = from.sin_addr.s_addr;
  const std::uint16_t source_port = ntohs(from.sin_port);
  const auto length = static_cast<std::size_t>(got);
  // A refused requester is logged but not answered; true lets Run keep draining.
  if (!filter_.Allows(source)) {
    log_.Add(Logged(LoggedDatagram::Direction::kRefused, source, source_port, destination,
                    config_.port, buffer.data(), length));
    return true;
  }
  log_.Add(Logged(LoggedDatagram::Direction::kReceived, source, source_port, destination,
                  config_.port, buffer.data(), length));
  std::vector<Reply> replies;
  {
    // Answer runs under the settings lock, so it sees each device's settings and live_ address in
    // one state.
    std::lock_guard lock(settings_lock_);
    replies = Answer(live_, Request{buffer.data(), length, destination},
                     [this](int device) -> const model::DeviceSettings& {
                       return SettingsLocked(device);
                     });
  }
  for (Reply& reply : replies) {
    int delay_ms = 0;
    if (!faults_.Apply(reply.device, &reply.bytes, &delay_ms)) continue;
    if (delay_ms > 0) {
      Pending later{lv::os::TickCount64() + static_cast<std::uint64_t>(delay_ms), reply.device,
                    source, source_port, std::move(reply.bytes)};
      // upper_bound keeps pending_ sorted and puts a reply after those due at the same tick, so
      // equal-delay replies leave in the order made.
      auto at = std::upper_bound(pending_.begin(), pending_.end(), later.due_ms,
                                 [](std::uint64_t due, const Pending& p) { return due < p.due_ms; });
      pending_.insert(at, std::move(later));
      continue;
    }
    Send(reply.device, source, source_port, reply.bytes);
  }
  return true;
}

model::DeviceSettings& Engine::SettingsLocked(int device) {
  auto found = settings_.find(device);
  if (found != settings_.end()) return found->second;
  // at() throws std::out_of_range for an index outside the table.
  const Device& d = devices_.at(static_cast<std::size_t>(device));
  // The factory settings hold the address the device started with.
  return settings_
      .emplace(device, model::DefaultSettings(kModels[static_cast<std::size_t>(d.model)].name,
                                              device, d.addr))
      .first->second;
}

model::DeviceSettings Engine::Settings(int device) {
  std::lock_guard lock(settings_lock_);
  return SettingsLocked(device);
}

void Engine::ReadSettings(int device, const std::function<void(const model::DeviceSettings&)>& read) {
  std::lock_guard lock(settings_lock_);
  read(SettingsLocked(device));
}

void Engine::ModifySettings(int device,
                            const std::function<void(model::DeviceSettings&)>& change) {
  {
    std::lock_guard lock(settings_lock_);
    change(SettingsLocked(device));
  }
  // Watchers run under watchers_lock_, so a watcher must not add or remove a watcher.
  std::lock_guard lock(watchers_lock_);
  for (const auto& [id, watcher] : watchers_) watcher();
}

int Engine::AddSettingsWatcher(std::function<void()> watcher) {
  std::lock_guard lock(watchers_lock_);
  watchers_[next_watcher_] = std::move(watcher);
  return next_watcher_++;
}

void Engine::RemoveSettingsWatcher(int id) {
  std::lock_guard lock(watchers_lock_);
  watchers_.erase(id);
}

// Reads live_, so it follows a device that moved.
std::uint32_t Engine::AddressOf(int device) const {
  std::lock_guard lock(settings_lock_);
  return live_.at(static_cast<std::size_t>(device)).addr;
}

std::string Engine::AddressRefusal(int device, std::uint32_t addr) const {
  std::lock_guard lock(settings_lock_);
  return AddressRefusalLocked(device, addr);
}

std::string Engine::AddressRefusalLocked(int device, std::uint32_t addr) const {
  const std::uint32_t host = ntohl(addr);
  if ((host >> 24) != 127) return AddressText(addr) + " is outside 127.0.0.0/8";
  if ((host & 0xff) == 0 || (host & 0xff) == 0xff) return AddressText(addr) + " is no host address";
  for (std::size_t i = 0; i < live_.size(); ++i) {
    if (static_cast<int>(i) != device && live_[i].addr == addr) {
      return AddressText(addr) + " is the address of device " + std::to_string(i);
    }
  }
  return {};
}

bool Engine::TakeAddressSetting(int device) {
  std::uint32_t from = 0;
  std::uint32_t to = 0;
  {
    std::lock_guard lock(settings_lock_);
    Device& live = live_.at(static_cast<std::size_t>(device));
    to = SettingsLocked(device).interfaces[0].ip;
    from = live.addr;
    // An address another device took meanwhile stays with that device.
    if (to == from || !AddressRefusalLocked(device, to).empty()) return false;
    live.addr = to;
  }
  // Listeners are copied and then called with no lock held, so a listener may call AddressOf or
  // add a listener.
  std::vector<AddressListener> listeners;
  {
    std::lock_guard lock(listeners_lock_);
    listeners = address_listeners_;
  }
  for (const AddressListener& listener : listeners) listener(device, from, to);
  return true;
}

void Engine::AddAddressListener(AddressListener listener) {
  std::lock_guard lock(listeners_lock_);
  address_listeners_.push_back(std::move(listener));
}

void Engine::SendDue() {
  std::uint64_t now = lv::os::TickCount64();
  // Every reply due by now leaves in due order.
  while (!pending_.empty() && pending_.front().due_ms <= now) {
    Pending due = std::move(pending_.front());
    pending_.erase(pending_.begin());
    Send(due.device, due.to_addr, due.to_port, due.bytes);
  }
}

void Engine::Send(int device, std::uint32_t to_addr, std::uint16_t to_port,
                  const std::vector<std::uint8_t>& bytes) {
  // Never towards a requester the filter would not have answered.
  if (!filter_.Allows(to_addr)) return;
  // Taken from live_, so a moved device replies from its new address, delayed replies included.
  const std::uint32_t source = AddressOf(device);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = to_addr;
  to.sin_port = htons(to_port);
  iovec iov{const_cast<std::uint8_t*>(bytes.data()), bytes.size()};
  PacketInfoControl control;
  msghdr message = Message(&to, &iov, &control);
  cmsghdr* c = CMSG_FIRSTHDR(&message);
  c->cmsg_level = IPPROTO_IP;
  c->cmsg_type = IP_PKTINFO;
  c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
  in_pktinfo info{};
  // ipi_spec_dst sets the reply's source address; ipi_ifindex 0 leaves the interface to routing.
  info.ipi_spec_dst.s_addr = source;
  std::memcpy(CMSG_DATA(c), &info, sizeof info);
  // Only a datagram the kernel accepted is logged; a failed send still counts toward the burst.
  if (sendmsg(fd_, &message, MSG_NOSIGNAL) >= 0) {
    log_.Add(Logged(LoggedDatagram::Direction::kSent, source, config_.port, to_addr, to_port,
                    bytes.data(), bytes.size()));
  }
  // Example: with burst 32, 100 replies pause after the 32nd, 64th and 96th, 200 µs each.
  if (++sent_in_burst_ >= config_.burst) {
    sent_in_burst_ = 0;
    usleep(200);
  }
}

}  // namespace devsim
