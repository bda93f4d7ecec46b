#include "lvdrv/ptybridge/slave_timeline.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>

#include <algorithm>

namespace lvdrv::ptybridge {
namespace {

// A close is queued a moment before the slave lets go of the master (the
// master's hang-up): this long a close's end is waited for.
constexpr std::chrono::milliseconds kCloseSettle{20};

}  // namespace

bool SlaveTimeline::MasterHungUp() const {
  pollfd fd{master_fd_, POLLIN, 0};
  return ::poll(&fd, 1, 0) == 1 && (fd.revents & POLLHUP) != 0;
}

bool SlaveTimeline::MasterHoldsBytes() const {
  // The poll waits for the pty's pending input first; the count is of
  // bytes only (a hung-up master, or a status, is readable too).
  pollfd fd{master_fd_, POLLIN, 0};
  ::poll(&fd, 1, 0);
  int bytes = 0;
  return ::ioctl(master_fd_, FIONREAD, &bytes) == 0 && bytes > 0;
}

void SlaveTimeline::EndEpoch(std::uint64_t at) {
  ends_.push_back({at, epoch_write_, epoch_write_ != 0});
  epoch_write_ = 0;
  closing_ = false;
  holders_ = 0;
  changed_ = true;
}

void SlaveTimeline::OnEvent(std::uint32_t mask) {
  const std::uint64_t number = ++now_;
  if (mask & IN_OPEN) {
    if (closing_) EndEpoch(closing_at_);
    ++holders_;
    ++opens_and_closes_;
    last_open_ = number;
    opened_ = true;
    changed_ = true;
  }
  if (mask & IN_MODIFY) {
    // Written while nobody was counted: somebody held it all along.
    if (closing_ || holders_ == 0) {
      closing_ = false;
      holders_ = 1;
      changed_ = true;
    }
    last_write_ = epoch_write_ = number;
  }
  if (mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) {
    ++opens_and_closes_;
    checking_ = true;
    check_until_ = Clock::now() + kCloseSettle;
    changed_ = true;
    if (closing_) {
      closing_at_ = number;  // a second last close: the count was low
    } else if (holders_ > 0 && --holders_ == 0) {
      closing_ = true;
      closing_at_ = number;
    }
  }
}

void SlaveTimeline::OnLostEvents() {
  const std::uint64_t number = ++now_;
  ++opens_and_closes_;
  changed_ = true;
  const bool held = holders_ > 0 || closing_;
  const bool hung_up = opened_ && MasterHungUp();
  // Bytes wait in the master: some of the lost events were writes, unless
  // they are what an ended epoch not served yet left (the likelier: then
  // no write is made up).
  const bool tail_waits = !ends_.empty() && ends_.back().wrote;
  if (!tail_waits && MasterHoldsBytes()) last_write_ = epoch_write_ = number;
  if (held && hung_up) {
    EndEpoch(number);
  } else if (held) {
    closing_ = false;
    holders_ = std::max(holders_, 1);
  } else if (opened_ && !hung_up) {
    // Opened while the events were lost.
    holders_ = 1;
    last_open_ = number;
  } else if (epoch_write_ != 0) {
    // An epoch came and went unseen, and wrote.
    last_open_ = number;
    EndEpoch(number);
  }
}

bool SlaveTimeline::Settle() {
  if (!checking_) return false;
  if ((closing_ || holders_ > 0) && MasterHungUp()) {
    // Also a count left high by two closes merged into one.
    EndEpoch(closing_ ? closing_at_ : now_);
  }
  if (Clock::now() < check_until_ && (closing_ || holders_ > 0)) return true;
  if (closing_) {
    // No hang-up and no open came: somebody still holds the slave.
    closing_ = false;
    holders_ = 1;
    changed_ = true;
  }
  checking_ = false;
  return false;
}

SlaveTimeline::View SlaveTimeline::Look(std::uint64_t epoch, bool hung_up) {
  // The epoch asked for runs still, but the master shows nobody holds the
  // slave now: its last close was missed.
  if (hung_up && epoch == first_end_ + ends_.size() && MasterHungUp()) {
    EndEpoch(closing_ ? closing_at_ : now_);
  }
  View view;
  view.watched = true;
  view.now = now_;
  view.holders = holders_;
  view.last_write = last_write_;
  view.last_open = last_open_;
  if (epoch >= first_end_ && epoch - first_end_ < ends_.size()) view.end = ends_[epoch - first_end_];
  return view;
}

void SlaveTimeline::Served(std::uint64_t epoch) {
  while (first_end_ < epoch && !ends_.empty()) {
    ends_.pop_front();
    ++first_end_;
  }
}

bool SlaveTimeline::TakeChanged() {
  const bool changed = changed_;
  changed_ = false;
  return changed;
}

}  // namespace lvdrv::ptybridge
