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

  // Adds to the count up to the limit and wakes waiters.
  // Notifies under the lock: once the owner has taken the lock after a
  // release (as ThreadClose does), no notify of that release still runs,
  // so the semaphore may go away.
  void Release(std::int64_t count = 1) {
    std::lock_guard lock(mutex_);
    count_ = count_ + count > kMaxCount ? kMaxCount : count_ + count;
    cv_.notify_all();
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
