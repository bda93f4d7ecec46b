#include "lvdrv/ptybridge/slave_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <climits>

namespace lvdrv::ptybridge {
namespace {

constexpr std::uint32_t kEvents = IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_MODIFY;
// Programs opening and closing the port all the time can keep the
// handover from finding a quiet moment: after this many tries the slave
// stays with the bridge's watcher.
constexpr int kHandOverTries = 8;

}  // namespace

int NewWatchInstance() { return ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK); }

SlaveWatch::~SlaveWatch() {
  if (timeline_) watcher_.TakeBack(watch_, *timeline_, [] { return true; });
  Close();
}

void SlaveWatch::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  own_watch_ = -1;
  timeline_.reset();
}

bool SlaveWatch::TakeOver(const std::function<int()>& make) {
  if (timeline_) return true;
  fd_ = make();
  if (fd_ >= 0) own_watch_ = ::inotify_add_watch(fd_, path_.c_str(), kEvents);
  for (int tries = 0; own_watch_ >= 0 && tries < kHandOverTries; ++tries) {
    // The own watch counts from its start; what came before, and what
    // came meanwhile without an open or a close, the watcher counted.
    std::optional<std::uint64_t> opens_and_closes = watcher_.OpensAndCloses(watch_);
    if (!opens_and_closes) break;
    DropEvents();
    timeline_ = watcher_.HandOver(watch_, *opens_and_closes);
    if (timeline_) return true;
  }
  Close();
  return false;
}

void SlaveWatch::DropEvents() {
  alignas(inotify_event) char buffer[4096];
  while (::read(fd_, buffer, sizeof buffer) > 0) {
  }
}

bool SlaveWatch::ReadEvents() {
  bool came = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) return came;
    came = true;
    for (char* at = buffer; at < buffer + n;) {
      auto* event = reinterpret_cast<inotify_event*>(at);
      at += sizeof(inotify_event) + event->len;
      if (event->mask & IN_Q_OVERFLOW) {
        timeline_->OnLostEvents();
      } else if (event->mask & IN_IGNORED) {
        gone_ = true;
      } else if (event->wd == own_watch_) {
        timeline_->OnEvent(event->mask);
      }
    }
    // A read that left room took every event queued when it was made.
    if (static_cast<std::size_t>(n) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buffer) return came;
  }
}

SlaveTimeline::View SlaveWatch::Look(std::uint64_t epoch, bool hung_up) {
  if (!timeline_) return watcher_.Look(watch_, epoch, hung_up);
  ReadEvents();
  timeline_->Settle();
  SlaveTimeline::View view = timeline_->Look(epoch, hung_up);
  view.watched = !gone_;
  return view;
}

void SlaveWatch::Served(std::uint64_t epoch) {
  if (timeline_) {
    timeline_->Served(epoch);
  } else {
    watcher_.Served(watch_, epoch);
  }
}

bool SlaveWatch::GiveBack() {
  if (!timeline_) return true;
  if (!watcher_.TakeBack(watch_, *timeline_, [this] { return !ReadEvents(); })) return false;
  Close();
  return true;
}

}  // namespace lvdrv::ptybridge
