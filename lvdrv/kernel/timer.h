// Timers and deferred procedure calls, all run on one timer thread.
//
// A Dpc is a routine queued to run soon on that thread; a Timer runs a Dpc
// when it expires. Both are owned by their user and must outlive their
// queueing: before destroying one, cancel or remove it and Flush().
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace lvdrv::kernel {

class Dpc {
 public:
  explicit Dpc(std::function<void()> routine) : routine_(std::move(routine)) {}

 private:
  friend class TimerQueue;
  std::function<void()> routine_;
};

class Timer {
 private:
  friend class TimerQueue;
  bool set_ = false;
  std::uint64_t key_ = 0;
};

class TimerQueue {
 public:
  TimerQueue();
  ~TimerQueue();
  TimerQueue(const TimerQueue&) = delete;
  TimerQueue& operator=(const TimerQueue&) = delete;

  // Queues the DPC; false when it is queued already.
  bool InsertDpc(Dpc& dpc);
  // Takes a queued DPC out; false when it was not queued.
  bool RemoveDpc(Dpc& dpc);
  // (Re)starts the timer to queue `dpc` after `delay`; true when it was set.
  bool SetTimer(Timer& timer, std::chrono::milliseconds delay, Dpc& dpc);
  // Stops the timer; true when it was set.
  bool CancelTimer(Timer& timer);
  // Waits until no routine queued before this call is still running.
  void Flush();

 private:
  using Clock = std::chrono::steady_clock;
  struct Entry {
    Clock::time_point due;
    Dpc* dpc;
    Timer* timer;  // null for a plain DPC
  };

  void Run();
  std::map<std::uint64_t, Entry>::iterator FindDpc(Dpc& dpc);

  std::mutex mutex_;
  std::condition_variable cv_;
  std::map<std::uint64_t, Entry> entries_;
  std::uint64_t next_key_ = 1;
  std::uint64_t running_key_ = 0;  // the entry whose routine runs now
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace lvdrv::kernel
