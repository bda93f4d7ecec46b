// Watches every pty of the bridge, whatever their number, with one
// inotify instance: each slave's opens and closes, and the writes of the
// slaves no session serves (SlaveTimeline says what the events mean).
//
// A port's session takes its slave over (SlaveWatch): from then on a
// watch of its own, on that slave alone, counts the writes, and the
// writes of a busy port cost the watcher nothing. Here the slave's opens
// and closes still come, so that the bridge wakes the session for them.
// When the session gives the slave back, the writes come here again.
//
// Events queued for this instance overflow only when many slaves nobody
// serves yet are written at once; every slave is then looked at again:
// what its master shows stands for the events lost.
//
// Any thread may call every function; events are read under one lock, in
// order. A caller other than the bridge's thread that reads events the
// bridge must act on wakes it (the `wake_bridge` of Open).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "lvdrv/ptybridge/slave_timeline.h"

namespace lvdrv::ptybridge {

class PtyWatcher {
 public:
  using View = SlaveTimeline::View;
  using End = SlaveTimeline::End;

  PtyWatcher() = default;
  ~PtyWatcher() { Close(); }
  PtyWatcher(const PtyWatcher&) = delete;
  PtyWatcher& operator=(const PtyWatcher&) = delete;

  // False with the reason when no inotify instance can be made.
  bool Open(std::string& error, std::function<void()> wake_bridge = {});
  void Close();
  // Readable when an event waits.
  int Fd() const { return fd_; }

  // Watches the slave of `master_fd` on behalf of port `com`; the watch,
  // or -1 (errno set) when it cannot be watched.
  int Watch(const std::string& slave_path, int com, int master_fd);
  // Forgets a watch (before its master closes): its events, also those
  // already queued, are ignored.
  void Forget(int watch);

  // The bridge's thread: reads every event there is; the slaves opened,
  // closed or ended since, as port (COM number) and watch. `unsure`: a
  // close is not yet known to be an end or not; look again within a
  // millisecond or two.
  std::set<std::pair<int, int>> TakeChanges(bool& unsure);
  // Reads every event there is and tells how the slave stands (see
  // SlaveTimeline::Look); not watched while a session has it.
  View Look(int watch, std::uint64_t epoch, bool hung_up = false);
  // The ends before number `epoch` are served: forgotten.
  void Served(int watch, std::uint64_t epoch);

  // The handover to a session's own watch, in three steps: the count of
  // the slave's opens and closes (every queued event read first); the
  // session empties its own watch's queue; the timeline is handed over if
  // no open or close came since that count (else nothing: start again).
  // The slave's writes are no longer counted here.
  std::optional<std::uint64_t> OpensAndCloses(int watch);
  std::optional<SlaveTimeline> HandOver(int watch, std::uint64_t opens_and_closes);
  // Takes a timeline back: the slave's writes are counted here again, and
  // `quiet` (called under the lock, after that) tells that the session's
  // own watch saw nothing since the session last looked; when it saw
  // something the session keeps the slave (false). True also when the
  // slave is no longer watched.
  bool TakeBack(int watch, SlaveTimeline& timeline, const std::function<bool()>& quiet);

 private:
  struct Slave {
    int com = 0;
    std::string path;
    // Empty while a session has the slave.
    std::optional<SlaveTimeline> timeline;
  };

  // Under mutex_: reads every queued event.
  void ReadEventsLocked();
  void OnEventLocked(int watch, Slave& slave, std::uint32_t mask);
  void OnOverflowLocked();
  // Under mutex_: settles closes by the masters' hang-up; true while one
  // is still open to doubt.
  bool SettleClosesLocked();
  // Under mutex_: watches the slave for these events; false when it is gone.
  bool SetMaskLocked(const Slave& slave, std::uint32_t mask);

  int fd_ = -1;
  std::function<void()> wake_bridge_;
  std::mutex mutex_;
  std::map<int, Slave> slaves_;
  // The watches whose close waits to be settled.
  std::set<int> checking_;
  // The watches opened, closed or ended since the bridge took them.
  std::set<int> changed_;
};

}  // namespace lvdrv::ptybridge
