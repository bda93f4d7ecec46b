#include "lvdrv/ptybridge/pty_watcher.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

namespace lvdrv::ptybridge {
namespace {

constexpr std::uint32_t kOpensAndCloses = IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE;
constexpr std::uint32_t kWithWrites = kOpensAndCloses | IN_MODIFY;

// Opens and closes the slave once, so that its master shows the hang-up
// while nobody holds it (a master whose slave was never opened does not).
bool OpenOnce(const std::string& slave_path) {
  int fd = ::open(slave_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

bool PtyWatcher::Open(std::string& error, std::function<void()> wake_bridge) {
  fd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  wake_bridge_ = std::move(wake_bridge);
  if (fd_ >= 0) return true;
  error = std::string("no inotify instance: ") + std::strerror(errno);
  return false;
}

void PtyWatcher::Close() {
  std::lock_guard lock(mutex_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  slaves_.clear();
  checking_.clear();
  changed_.clear();
}

int PtyWatcher::Watch(const std::string& slave_path, int com, int master_fd) {
  const bool opened = OpenOnce(slave_path);
  std::lock_guard lock(mutex_);
  int watch = ::inotify_add_watch(fd_, slave_path.c_str(), kWithWrites);
  if (watch < 0) return -1;
  slaves_.insert_or_assign(watch, Slave{com, slave_path, SlaveTimeline(master_fd, opened)});
  return watch;
}

void PtyWatcher::Forget(int watch) {
  if (watch < 0) return;
  std::lock_guard lock(mutex_);
  // Fails harmlessly when the kernel dropped the watch with its pty.
  ::inotify_rm_watch(fd_, watch);
  slaves_.erase(watch);
  checking_.erase(watch);
  changed_.erase(watch);
}

bool PtyWatcher::SetMaskLocked(const Slave& slave, std::uint32_t mask) {
  return ::inotify_add_watch(fd_, slave.path.c_str(), mask) >= 0;
}

void PtyWatcher::OnEventLocked(int watch, Slave& slave, std::uint32_t mask) {
  if (!slave.timeline) {
    // A session has the slave: its own watch counts; it is woken.
    if (mask & kOpensAndCloses) changed_.insert(watch);
    return;
  }
  slave.timeline->OnEvent(mask);
  if (mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) checking_.insert(watch);
  if (slave.timeline->TakeChanged()) changed_.insert(watch);
}

void PtyWatcher::OnOverflowLocked() {
  // Events were lost: every slave is looked at again.
  for (auto& [watch, slave] : slaves_) {
    changed_.insert(watch);
    if (!slave.timeline) continue;
    slave.timeline->OnLostEvents();
    slave.timeline->TakeChanged();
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
        OnOverflowLocked();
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
  for (auto check = checking_.begin(); check != checking_.end();) {
    auto it = slaves_.find(*check);
    if (it == slaves_.end() || !it->second.timeline) {
      check = checking_.erase(check);
      continue;
    }
    SlaveTimeline& timeline = *it->second.timeline;
    const bool open_to_doubt = timeline.Settle();
    if (timeline.TakeChanged()) changed_.insert(*check);
    unsure |= open_to_doubt;
    check = open_to_doubt ? std::next(check) : checking_.erase(check);
  }
  return unsure;
}

std::set<std::pair<int, int>> PtyWatcher::TakeChanges(bool& unsure) {
  std::set<std::pair<int, int>> changed;
  std::lock_guard lock(mutex_);
  ReadEventsLocked();
  unsure = SettleClosesLocked();
  for (int watch : changed_) {
    auto it = slaves_.find(watch);
    if (it != slaves_.end()) changed.insert({it->second.com, watch});
  }
  changed_.clear();
  return changed;
}

PtyWatcher::View PtyWatcher::Look(int watch, std::uint64_t epoch, bool hung_up) {
  View view;
  bool tell_bridge = false;
  // Asked outside the lock, so that callers do not queue up behind a
  // system call: events another thread read are taken in before it lets
  // go of the lock.
  pollfd queued{fd_, POLLIN, 0};
  const bool events_wait = ::poll(&queued, 1, 0) == 1;
  {
    std::lock_guard lock(mutex_);
    if (events_wait) ReadEventsLocked();
    SettleClosesLocked();
    auto it = slaves_.find(watch);
    if (it != slaves_.end() && it->second.timeline) {
      view = it->second.timeline->Look(epoch, hung_up);
      if (it->second.timeline->TakeChanged()) changed_.insert(watch);
    }
    // Events the bridge must act on were read here.
    tell_bridge = !changed_.empty();
  }
  if (tell_bridge && wake_bridge_) wake_bridge_();
  return view;
}

void PtyWatcher::Served(int watch, std::uint64_t epoch) {
  std::lock_guard lock(mutex_);
  auto it = slaves_.find(watch);
  if (it != slaves_.end() && it->second.timeline) it->second.timeline->Served(epoch);
}

std::optional<std::uint64_t> PtyWatcher::OpensAndCloses(int watch) {
  std::lock_guard lock(mutex_);
  ReadEventsLocked();
  auto it = slaves_.find(watch);
  if (it == slaves_.end() || !it->second.timeline) return std::nullopt;
  return it->second.timeline->OpensAndCloses();
}

std::optional<SlaveTimeline> PtyWatcher::HandOver(int watch, std::uint64_t opens_and_closes) {
  std::lock_guard lock(mutex_);
  ReadEventsLocked();
  auto it = slaves_.find(watch);
  if (it == slaves_.end() || !it->second.timeline) return std::nullopt;
  Slave& slave = it->second;
  // An open or a close came since the session's own watch began: whether
  // it counted it or not is unknown.
  if (slave.timeline->OpensAndCloses() != opens_and_closes) return std::nullopt;
  if (!SetMaskLocked(slave, kOpensAndCloses)) return std::nullopt;
  std::optional<SlaveTimeline> timeline = std::move(slave.timeline);
  slave.timeline.reset();
  checking_.erase(watch);
  return timeline;
}

bool PtyWatcher::TakeBack(int watch, SlaveTimeline& timeline, const std::function<bool()>& quiet) {
  std::lock_guard lock(mutex_);
  auto it = slaves_.find(watch);
  if (it == slaves_.end() || it->second.timeline) return true;
  Slave& slave = it->second;
  if (!SetMaskLocked(slave, kWithWrites)) return true;
  // What came before the writes were counted here again is the session's.
  ReadEventsLocked();
  if (!quiet()) {
    SetMaskLocked(slave, kOpensAndCloses);
    return false;
  }
  const bool unsure = timeline.Unsure();
  slave.timeline.emplace(std::move(timeline));
  if (unsure) checking_.insert(watch);
  return true;
}

}  // namespace lvdrv::ptybridge
