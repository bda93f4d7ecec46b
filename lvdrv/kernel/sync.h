// Waiting primitives of the kernel-services layer: counting semaphores
// with a time limit, and the lock that stands in for a spin lock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace lvdrv::kernel {

// Spin locks become plain mutexes: nothing here runs at raised priority.
using SpinLock = std::mutex;

class Semaphore {
 public:
  static constexpr std::int64_t kMaxCount = 0x7FFFFFFF;

  explicit Semaphore(std::int64_t initial = 0) : count_(initial) {}

  // Adds to the count up to the limit and wakes waiters. The waiters are
  // notified after the lock is let go, so that a woken thread does not
  // block on it at once. Owners destroy a semaphore only after every
  // thread that releases it has ended or been stopped (threads are joined,
  // timers flushed, reactor handlers removed), so no notify outlives it.
  void Release(std::int64_t count = 1) {
    {
      std::lock_guard lock(mutex_);
      count_ = count_ + count > kMaxCount ? kMaxCount : count_ + count;
    }
    if (count == 1) {
      cv_.notify_one();
    } else {
      cv_.notify_all();
    }
  }

  // Takes one; without a limit waits for ever. False when the limit passed.
  bool Wait(std::optional<std::chrono::milliseconds> limit = std::nullopt) {
    std::unique_lock lock(mutex_);
    auto ready = [&] { return count_ > 0; };
    if (!limit) {
      cv_.wait(lock, ready);
    } else if (!cv_.wait_for(lock, *limit, ready)) {
      return false;
    }
    --count_;
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::int64_t count_;
};

}  // namespace lvdrv::kernel
