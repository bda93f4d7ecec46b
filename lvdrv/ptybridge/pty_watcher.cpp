#include "lvdrv/ptybridge/pty_watcher.h"

#include <errno.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

namespace lvdrv::ptybridge {

bool PtyWatcher::Open(std::string& error) {
  fd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (fd_ >= 0) return true;
  error = std::string("no inotify instance: ") + std::strerror(errno);
  return false;
}

void PtyWatcher::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  std::lock_guard lock(mutex_);
  com_of_watch_.clear();
}

int PtyWatcher::Watch(const std::string& slave_path, int com) {
  std::lock_guard lock(mutex_);
  int watch = ::inotify_add_watch(fd_, slave_path.c_str(), IN_OPEN);
  if (watch >= 0) com_of_watch_[watch] = com;
  return watch;
}

void PtyWatcher::Forget(int watch) {
  if (watch < 0) return;
  std::lock_guard lock(mutex_);
  com_of_watch_.erase(watch);
  // Fails harmlessly when the kernel dropped the watch with its pty.
  ::inotify_rm_watch(fd_, watch);
}

std::set<std::pair<int, int>> PtyWatcher::TakeOpens() {
  std::set<std::pair<int, int>> opened;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) return opened;
    std::lock_guard lock(mutex_);
    for (char* at = buffer; at < buffer + n;) {
      auto* event = reinterpret_cast<inotify_event*>(at);
      auto it = com_of_watch_.find(event->wd);
      if (it != com_of_watch_.end()) {
        if (event->mask & IN_OPEN) opened.insert({it->second, event->wd});
        if (event->mask & IN_IGNORED) com_of_watch_.erase(it);
      }
      at += sizeof(inotify_event) + event->len;
    }
  }
}

}  // namespace lvdrv::ptybridge
