// Watches every pty of the bridge, whatever their number. Linux tells a pty's
// master nothing when its slave is opened, and a program that opens the
// slave again at once hides the close before it (the master's hang-up
// is gone), so each slave is watched for opens, closes and writes. The
// events, in the order they happened, cut a slave's life into epochs:
// one runs from an open while nobody held the slave to the last close
// after it (its end). The bridge serves each epoch as a session of its
// own, with the bytes written in it and nothing else.
//
// Every event is numbered as it is read; the numbers of a slave's last
// write and of its ends place a write before or after an end. A reader
// of the master that looked (Look) and then found the master empty (a
// read or a poll of it waits for the pty's pending input first) has read
// every byte whose write had been seen at that look.
//
// inotify merges like events queued back to back, so two opens before
// anyone reads the queue count as one. A close that leaves no holder is
// therefore an end only once the master shows the hang-up or the next
// open comes; a write or another close first shows the count was low.
//
// Any thread may call every function; events are read under one lock, in
// order. A caller other than the bridge's thread that reads events the
// bridge must act on wakes it (the `wake_bridge` of Open).
//
// Two inotify instances: one queues the events read here; the other, the
// bridge's bell, only opens and closes, so that the bridge's thread wakes
// for those and not for every write a program makes. The bell also lets a
// session see, without the lock, that no open or close came since it last
// looked (StillHolds): sessions of busy ports do not queue up on the lock.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace lvdrv::ptybridge {

class PtyWatcher {
 public:
  // The end of an epoch: the slave's last close.
  struct End {
    std::uint64_t at = 0;          // the number of the close
    std::uint64_t last_write = 0;  // the number of the epoch's last write (0: none ever)
    bool wrote = false;            // the epoch wrote something
  };
  // How a slave stands, read just now.
  struct View {
    bool watched = false;          // the slave is watched (else nothing is known of it)
    std::uint64_t now = 0;         // the number of the last event read (of any slave)
    int holders = 0;               // programs that hold the slave open
    std::uint64_t last_write = 0;  // the number of the slave's last write
    std::uint64_t last_open = 0;   // the number of the slave's last open
    std::optional<End> end;        // the end asked for, once it came
    std::uint64_t generation = 0;  // the watcher's state it was read in
  };

  PtyWatcher() = default;
  ~PtyWatcher() { Close(); }
  PtyWatcher(const PtyWatcher&) = delete;
  PtyWatcher& operator=(const PtyWatcher&) = delete;

  // False with the reason when no inotify instance can be made.
  bool Open(std::string& error, std::function<void()> wake_bridge = {});
  void Close();
  // Readable when an open or a close waits.
  int Fd() const { return bell_fd_; }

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
  // Reads every event there is and tells how the slave stands, with its
  // end number `epoch` (counted from 0) once that came. `hung_up`: the
  // caller saw the master's hang-up; the epoch that runs ends when the
  // master still shows it.
  View Look(int watch, std::uint64_t epoch, bool hung_up = false);
  // Without the lock: true when no open, close or end came since `view`
  // was read (so its epoch has not ended since), with its `now` brought up
  // to date; false when the caller must look again.
  bool StillHolds(View& view) const;
  // The ends before number `epoch` are served: forgotten.
  void Served(int watch, std::uint64_t epoch);

 private:
  using Clock = std::chrono::steady_clock;
  struct Slave {
    int com = 0;
    int master_fd = -1;
    int bell = -1;  // the slave's watch on the bell
    int holders = 0;
    // The holders fell to 0 at `closing_at`: an end once the master shows
    // its hang-up or an open comes.
    bool closing = false;
    std::uint64_t closing_at = 0;
    // A close came until then: the master is asked whether it hung up.
    Clock::time_point check_until{};
    std::uint64_t last_event = 0, last_write = 0, last_open = 0, last_end = 0;
    std::uint64_t first_end = 0;  // the number (from 0) of ends.front()
    std::deque<End> ends;
  };

  // Under mutex_: reads every queued event.
  void ReadEventsLocked();
  void OnEventLocked(int watch, Slave& slave, std::uint32_t mask);
  // Under mutex_: settles closes by the masters' hang-up; true while one
  // is still open to doubt.
  bool SettleClosesLocked();
  void EndEpochLocked(int watch, Slave& slave, std::uint64_t at);
  // Under mutex_: the opens, closes or ends changed (views read before no
  // longer hold).
  void ChangedLocked();
  static bool MasterHungUp(int master_fd);

  int fd_ = -1;       // the events
  int bell_fd_ = -1;  // opens and closes only
  std::function<void()> wake_bridge_;
  std::mutex mutex_;
  // Written under mutex_, read without it.
  std::atomic<std::uint64_t> events_{0};
  // Goes up by two at every change of opens, closes or ends, and is odd
  // while the bridge takes in what its bell rang for.
  std::atomic<std::uint64_t> generation_{0};
  bool dirty_ = false;  // a change not yet counted in generation_
  std::map<int, Slave> slaves_;
  // The watches whose master is asked after a close.
  std::set<int> checking_;
  // The watches opened, closed or ended since the bridge took them.
  std::set<int> changed_;
};

}  // namespace lvdrv::ptybridge
