// One thread that waits on many descriptors (epoll) and runs their
// callbacks. The devsim program runs the driver channels of all its devices
// on one loop, so that idle devices cost nothing: the thread sleeps in the
// kernel until a descriptor is ready. A channel server made without a loop
// runs one of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace devsim::channels {

class EventLoop {
 public:
  // Called on the loop's thread with the epoll events of its descriptor.
  using Callback = std::function<void(std::uint32_t events)>;
  // A registration. It must stay where it is, and alive, while it is
  // registered; callbacks may see spurious wake-ups (descriptors are
  // non-blocking), never a freed Watch: Call() runs between batches of
  // events, so a Watch freed by a task that Call() ran is no longer named
  // by any event.
  struct Watch {
    Callback callback;
  };

  EventLoop() = default;
  ~EventLoop() { Stop(); }
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // Makes the epoll set and starts the thread; false with a message.
  bool Start(std::string& error);
  // Ends the thread after the calls already asked for.
  void Stop();

  // Registers fd, or changes its events; level-triggered.
  bool Add(int fd, std::uint32_t events, Watch* watch);
  // Forgets fd; call it before closing fd.
  void Remove(int fd);

  // Runs task on the loop's thread after the current batch of events and
  // returns once it has run. Runs it at once when called on the loop's
  // thread or when the loop is not running.
  void Call(const std::function<void()>& task);

  // How many times the thread has woken up (diagnostics and tests: an idle
  // loop does not wake).
  std::uint64_t Rounds() const { return rounds_.load(); }

 private:
  struct Task;
  void Run();
  void RunTasks();

  int epoll_fd_ = -1;
  int wake_fd_ = -1;
  Watch wake_watch_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> rounds_{0};
  // Counts registrations; read by the thread after each wait, so that what
  // a registering thread did before Add() (the Watch made) is seen by the
  // callbacks.
  std::atomic<std::uint64_t> registrations_{0};
  std::mutex tasks_mutex_;
  std::deque<Task*> tasks_;
};

}  // namespace devsim::channels
