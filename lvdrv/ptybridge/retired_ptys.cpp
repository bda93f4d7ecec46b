#include "lvdrv/ptybridge/retired_ptys.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <utility>

#include "lvdrv/kernel/open_files.h"

namespace lvdrv::ptybridge {

RetiredPtys::RetiredPtys(std::chrono::milliseconds hold, std::size_t most, KeptFree kept_free)
    : hold_(hold), most_(most), kept_free_(std::move(kept_free)) {}

bool RetiredPtys::RoomLocked(bool hang_up) const {
  if (released_) return false;
  if (held_.size() >= most_) return false;
  // A hang-up holds two ptys for a moment anyway; its first number kept
  // costs that descriptor for the hold.
  if (hang_up && held_.empty()) return true;
  return kernel::FilesFitLocked(1, kept_free_());
}

void RetiredPtys::SweepLocked(Clock::time_point now) {
  bool gave_back = false;
  while (!held_.empty() && (released_ || held_.front().until <= now)) {
    ::close(held_.front().slave_fd);
    held_.pop_front();
    gave_back = true;
  }
  if (gave_back) swept_.notify_all();
}

bool RetiredPtys::AwaitRoom(const std::atomic<bool>& give_up) {
  std::unique_lock lock(mutex_);
  for (;;) {
    SweepLocked(Clock::now());
    if (give_up.load()) return false;
    if (released_) return true;
    {
      auto files = kernel::FilesLock();
      if (RoomLocked(true)) return true;
    }
    // Full (or no descriptor to spare): the oldest number's hold ends first.
    // A copy: the wait reads its deadline again after waking, and another
    // thread may have given the number back meanwhile.
    const Clock::time_point oldest_until = held_.front().until;
    swept_.wait_until(lock, oldest_until);
  }
}

void RetiredPtys::WakeWaiters() {
  std::lock_guard lock(mutex_);
  swept_.notify_all();
}

void RetiredPtys::Retire(int master_fd, bool hang_up) {
  if (master_fd < 0) return;
  std::lock_guard lock(mutex_);
  SweepLocked(Clock::now());
  {
    // Checked and made in one step, so that no other check counts the
    // same free descriptor.
    auto files = kernel::FilesLock();
    if (RoomLocked(hang_up)) {
      // Through the master rather than by name: no lookup, surely this
      // pty's slave.
      int slave = ::ioctl(master_fd, TIOCGPTPEER, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      if (slave >= 0) held_.push_back({slave, Clock::now() + hold_});
    }
  }
  // Closing the master hangs the slave up: reads end, writes fail, SIGHUP.
  ::close(master_fd);
}

std::optional<RetiredPtys::Clock::time_point> RetiredPtys::Sweep() {
  std::lock_guard lock(mutex_);
  SweepLocked(Clock::now());
  if (held_.empty()) return std::nullopt;
  return held_.front().until;
}

void RetiredPtys::ReleaseAll() {
  std::lock_guard lock(mutex_);
  released_ = true;
  SweepLocked(Clock::now());
  swept_.notify_all();
}

std::size_t RetiredPtys::Kept() {
  std::lock_guard lock(mutex_);
  return held_.size();
}

}  // namespace lvdrv::ptybridge
