// One inotify instance for every pty of the bridge. Linux tells a pty's
// master nothing when its slave is opened, so each slave is watched for
// opens; the events name the port (COM number) the slave belongs to.
//
// Watch and Forget may be called from any thread; TakeOpens from the one
// thread that waits on Fd().
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace lvdrv::ptybridge {

class PtyWatcher {
 public:
  PtyWatcher() = default;
  ~PtyWatcher() { Close(); }
  PtyWatcher(const PtyWatcher&) = delete;
  PtyWatcher& operator=(const PtyWatcher&) = delete;

  // False with the reason when no inotify instance can be made.
  bool Open(std::string& error);
  void Close();
  // Readable when events wait.
  int Fd() const { return fd_; }

  // Watches the slave for opens on behalf of port `com`; the watch, or -1
  // (errno set) when it cannot be watched.
  int Watch(const std::string& slave_path, int com);
  // Forgets a watch: its events, also those already queued, are ignored.
  void Forget(int watch);
  // Reads every event there is; the slaves that were opened, as port
  // (COM number) and watch.
  std::set<std::pair<int, int>> TakeOpens();

 private:
  int fd_ = -1;
  std::mutex mutex_;
  std::map<int, int> com_of_watch_;
};

}  // namespace lvdrv::ptybridge
