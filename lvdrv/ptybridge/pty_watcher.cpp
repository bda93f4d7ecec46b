#include "lvdrv/ptybridge/pty_watcher.h"

#include <errno.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

namespace lvdrv::ptybridge {
namespace {

constexpr std::uint32_t kBell = IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE;
constexpr std::uint32_t kEvents = kBell | IN_MODIFY;
// A close is queued a moment before the slave lets go of the master (the
// master's hang-up): this long a close's end is waited for.
constexpr std::chrono::milliseconds kCloseSettle{20};

}  // namespace

bool PtyWatcher::Open(std::string& error, std::function<void()> wake_bridge) {
  fd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  bell_fd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  wake_bridge_ = std::move(wake_bridge);
  if (fd_ >= 0 && bell_fd_ >= 0) return true;
  error = std::string("no inotify instance: ") + std::strerror(errno);
  Close();
  return false;
}

void PtyWatcher::Close() {
  std::lock_guard lock(mutex_);
  for (int* fd : {&fd_, &bell_fd_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  slaves_.clear();
  checking_.clear();
  changed_.clear();
}

int PtyWatcher::Watch(const std::string& slave_path, int com, int master_fd) {
  std::lock_guard lock(mutex_);
  int watch = ::inotify_add_watch(fd_, slave_path.c_str(), kEvents);
  if (watch < 0) return -1;
  int bell = ::inotify_add_watch(bell_fd_, slave_path.c_str(), kBell);
  if (bell < 0) {
    int why = errno;
    ::inotify_rm_watch(fd_, watch);
    errno = why;
    return -1;
  }
  Slave slave;
  slave.com = com;
  slave.master_fd = master_fd;
  slave.bell = bell;
  slaves_[watch] = slave;
  generation_ += 2;
  return watch;
}

void PtyWatcher::Forget(int watch) {
  if (watch < 0) return;
  std::lock_guard lock(mutex_);
  auto it = slaves_.find(watch);
  // Fail harmlessly when the kernel dropped the watches with their pty.
  if (it != slaves_.end()) ::inotify_rm_watch(bell_fd_, it->second.bell);
  ::inotify_rm_watch(fd_, watch);
  slaves_.erase(watch);
  checking_.erase(watch);
  changed_.erase(watch);
  generation_ += 2;
}

bool PtyWatcher::MasterHungUp(int master_fd) {
  pollfd fd{master_fd, 0, 0};
  return ::poll(&fd, 1, 0) == 1 && (fd.revents & POLLHUP) != 0;
}

void PtyWatcher::ChangedLocked() { dirty_ = true; }

void PtyWatcher::EndEpochLocked(int watch, Slave& slave, std::uint64_t at) {
  slave.ends.push_back({at, slave.last_write, slave.last_write > slave.last_end});
  slave.last_end = at;
  slave.closing = false;
  slave.holders = 0;
  changed_.insert(watch);
  ChangedLocked();
}

void PtyWatcher::OnEventLocked(int watch, Slave& slave, std::uint32_t mask) {
  const std::uint64_t number = ++events_;
  slave.last_event = number;
  if (mask & (IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) ChangedLocked();
  if (mask & IN_OPEN) {
    if (slave.closing) EndEpochLocked(watch, slave, slave.closing_at);
    ++slave.holders;
    slave.last_open = number;
    changed_.insert(watch);
  }
  if (mask & IN_MODIFY) {
    // Written while nobody was counted: somebody held it all along.
    if (slave.closing || slave.holders == 0) {
      slave.closing = false;
      slave.holders = 1;
      ChangedLocked();
    }
    slave.last_write = number;
  }
  if (mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) {
    slave.check_until = Clock::now() + kCloseSettle;
    checking_.insert(watch);
    changed_.insert(watch);
    if (slave.closing) {
      slave.closing_at = number;  // a second last close: the count was low
    } else if (slave.holders > 0 && --slave.holders == 0) {
      slave.closing = true;
      slave.closing_at = number;
    }
  }
}

void PtyWatcher::ReadEventsLocked() {
  alignas(inotify_event) char buffer[4096];
  // Events of files carry no name, so all are as long: a read that left
  // room for one more took every event there was.
  for (bool full = true; full && fd_ >= 0;) {
    ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) return;
    full = static_cast<std::size_t>(n) + sizeof(inotify_event) > sizeof buffer;
    for (char* at = buffer; at < buffer + n;) {
      auto* event = reinterpret_cast<inotify_event*>(at);
      at += sizeof(inotify_event) + event->len;
      if (event->mask & IN_Q_OVERFLOW) {
        // Events were lost: what the masters show is all there is to go by.
        const std::uint64_t number = ++events_;
        for (auto& [watch, slave] : slaves_) {
          if ((slave.holders > 0 || slave.closing) && MasterHungUp(slave.master_fd)) {
            EndEpochLocked(watch, slave, number);
          }
        }
        continue;
      }
      auto it = slaves_.find(event->wd);
      if (it == slaves_.end()) continue;
      if (event->mask & IN_IGNORED) {
        slaves_.erase(it);
        checking_.erase(event->wd);
        continue;
      }
      OnEventLocked(event->wd, it->second, event->mask);
    }
  }
}

bool PtyWatcher::SettleClosesLocked() {
  bool unsure = false;
  const auto now = Clock::now();
  for (auto check = checking_.begin(); check != checking_.end();) {
    auto it = slaves_.find(*check);
    if (it == slaves_.end()) {
      check = checking_.erase(check);
      continue;
    }
    Slave& slave = it->second;
    if ((slave.closing || slave.holders > 0) && MasterHungUp(slave.master_fd)) {
      // Also a count left high by two closes merged into one.
      EndEpochLocked(*check, slave, slave.closing ? slave.closing_at : slave.last_event);
    }
    if (now < slave.check_until && (slave.closing || slave.holders > 0)) {
      unsure = true;
      ++check;
      continue;
    }
    if (slave.closing) {
      // No hang-up and no open came: somebody still holds the slave.
      slave.closing = false;
      slave.holders = 1;
      ChangedLocked();
    }
    check = checking_.erase(check);
  }
  return unsure;
}

std::set<std::pair<int, int>> PtyWatcher::TakeChanges(bool& unsure) {
  std::set<std::pair<int, int>> changed;
  std::lock_guard lock(mutex_);
  // Odd until what the bell rang for is taken in: a session that finds
  // the bell empty meanwhile does not trust its view (StillHolds).
  ++generation_;
  // The bell only wakes the bridge: what it rang for is in the events.
  alignas(inotify_event) char rung[4096];
  while (bell_fd_ >= 0 && ::read(bell_fd_, rung, sizeof rung) > 0) {
  }
  ReadEventsLocked();
  unsure = SettleClosesLocked();
  ++generation_;
  dirty_ = false;
  for (int watch : changed_) {
    auto it = slaves_.find(watch);
    if (it != slaves_.end()) changed.insert({it->second.com, watch});
  }
  changed_.clear();
  return changed;
}

bool PtyWatcher::StillHolds(View& view) const {
  const std::uint64_t before = generation_;
  if (before != view.generation || before % 2 != 0) return false;
  // An open or close the bridge has not taken in rings its bell still.
  pollfd bell{bell_fd_, POLLIN, 0};
  if (::poll(&bell, 1, 0) != 0 || generation_ != before) return false;
  view.now = events_;
  return true;
}

PtyWatcher::View PtyWatcher::Look(int watch, std::uint64_t epoch, bool hung_up) {
  View view;
  bool tell_bridge = false;
  // Asked outside the lock, so that sessions do not queue up behind a
  // system call: events another thread read are taken in before it lets
  // go of the lock.
  pollfd queued{fd_, POLLIN, 0};
  const bool events_wait = ::poll(&queued, 1, 0) == 1;
  {
    std::lock_guard lock(mutex_);
    if (events_wait) ReadEventsLocked();
    SettleClosesLocked();
    view.now = events_;
    auto it = slaves_.find(watch);
    if (it != slaves_.end()) {
      Slave& slave = it->second;
      view.watched = true;
      // The epoch asked for runs still, but the master shows nobody holds
      // the slave now: its last close was missed (events lost or merged).
      if (hung_up && epoch == slave.first_end + slave.ends.size() && MasterHungUp(slave.master_fd)) {
        EndEpochLocked(watch, slave, slave.closing ? slave.closing_at : slave.last_event);
      }
      view.holders = slave.holders;
      view.last_write = slave.last_write;
      view.last_open = slave.last_open;
      if (epoch >= slave.first_end && epoch - slave.first_end < slave.ends.size()) {
        view.end = slave.ends[epoch - slave.first_end];
      }
    }
    // Events the bridge must act on were read here.
    tell_bridge = !changed_.empty();
    if (dirty_) generation_ += 2;
    dirty_ = false;
    view.generation = generation_;
  }
  if (tell_bridge && wake_bridge_) wake_bridge_();
  return view;
}

void PtyWatcher::Served(int watch, std::uint64_t epoch) {
  std::lock_guard lock(mutex_);
  auto it = slaves_.find(watch);
  if (it == slaves_.end()) return;
  Slave& slave = it->second;
  while (slave.first_end < epoch && !slave.ends.empty()) {
    slave.ends.pop_front();
    ++slave.first_end;
  }
  generation_ += 2;
}

}  // namespace lvdrv::ptybridge
