/*
 * Runs one epoll thread that calls each registered socket's handler with the reported event bits.
 * Start makes the epoll set and an eventfd that Stop writes to, which ends the wait. Add, Modify
 * and Remove change the set under one mutex. Run copies an entry's shared pointer before calling
 * its handler, so Remove can erase the entry meanwhile and then wait on idle_ until that call
 * ends.
 */
#include "lvdrv/link/reactor.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace lvdrv::link {

bool Reactor::Start() {
  if (thread_.joinable()) return true;
  epoll_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (epoll_fd_ < 0 || wake_fd_ < 0) {
    Stop();
    return false;
  }
  epoll_event event{};
  event.events = EPOLLIN;
  // Id 0 marks the wake eventfd. Add hands out ids from 1, so Run finds no entry for it and only
  // rechecks stop_.
  event.data.u64 = 0;
  ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, wake_fd_, &event);
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void Reactor::Stop() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    std::uint64_t one = 1;
    // Makes epoll_wait return so Run sees stop_ and ends before the join.
    ssize_t written = ::write(wake_fd_, &one, sizeof one);
    (void)written;
    thread_.join();
  }
  if (epoll_fd_ >= 0) ::close(epoll_fd_);
  if (wake_fd_ >= 0) ::close(wake_fd_);
  epoll_fd_ = wake_fd_ = -1;
  std::lock_guard lock(mutex_);
  entries_.clear();
}

std::uint64_t Reactor::Add(int fd, std::uint32_t events, Handler handler) {
  std::lock_guard lock(mutex_);
  if (epoll_fd_ < 0) return 0;
  std::uint64_t id = next_id_++;
  epoll_event event{};
  event.events = events;
  event.data.u64 = id;
  // 0 is the failure result and is never a real id.
  if (::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &event) != 0) return 0;
  entries_[id] = std::make_shared<Entry>(Entry{fd, std::move(handler)});
  return id;
}

bool Reactor::Modify(std::uint64_t id, std::uint32_t events) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(id);
  if (it == entries_.end()) return false;
  epoll_event event{};
  event.events = events;
  event.data.u64 = id;
  return ::epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, it->second->fd, &event) == 0;
}

// Called from the reactor thread, as by a handler removing itself, it cannot wait for its own
// call, so it returns at once.
void Reactor::Remove(std::uint64_t id) {
  std::unique_lock lock(mutex_);
  auto it = entries_.find(id);
  if (it != entries_.end()) {
    ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, it->second->fd, nullptr);
    entries_.erase(it);
  }
  // Also when the handler removed itself: it may still be running.
  if (std::this_thread::get_id() != thread_.get_id()) idle_.wait(lock, [&] { return in_call_ != id; });
}

void Reactor::Run() {
  epoll_event events[32];
  for (;;) {
    int count = ::epoll_wait(epoll_fd_, events, 32, -1);
    if (count < 0 && errno != EINTR) break;
    for (int i = 0; i < count; ++i) {
      std::shared_ptr<Entry> entry;
      std::uint64_t id = events[i].data.u64;
      {
        std::lock_guard lock(mutex_);
        // When stop arrives in the middle of a batch, the rest of the batch is dropped.
        if (stop_) return;
        auto it = entries_.find(id);
        if (it == entries_.end()) continue;
        entry = it->second;
        in_call_ = id;
      }
      entry->handler(events[i].events);
      {
        std::lock_guard lock(mutex_);
        in_call_ = 0;
      }
      idle_.notify_all();
    }
    std::lock_guard lock(mutex_);
    if (stop_) return;
  }
}

}  // namespace lvdrv::link
