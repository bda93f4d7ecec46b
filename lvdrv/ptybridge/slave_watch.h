// A port's slave as the port's sessions see it, from the open of the port
// to the end of the last session of a row (programs taking turns).
//
// Once the port is open, a watch of its own (an inotify instance on this
// slave alone, one of the session's descriptors) takes the slave over
// from the bridge's watcher: in it like events queued back to back merge
// into one, so a program that writes a byte at a time queues one event
// however many bytes it writes, and the session reads that whenever it
// looks. The bridge's watcher then no longer counts the slave's writes;
// it still sees the opens and closes, to wake the session. At the end of
// the row the slave goes back to the bridge's watcher. Without an
// instance of its own (the user's inotify instances used up, say) the
// sessions ask the bridge's watcher, which then counts the writes as it
// does for every slave no session serves.
//
// The session thread's. A SlaveWatch that never takes over (the bridge's
// thread asking whether an epoch wants serving) only asks the watcher.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <string>

#include "lvdrv/ptybridge/pty_watcher.h"
#include "lvdrv/ptybridge/slave_timeline.h"

namespace lvdrv::ptybridge {

// A fresh inotify instance for a slave's own watch, or -1 (errno set).
int NewWatchInstance();

class SlaveWatch {
 public:
  SlaveWatch(PtyWatcher& watcher, int watch, std::string slave_path)
      : watcher_(watcher), watch_(watch), path_(std::move(slave_path)) {}
  // Gives the slave back to the bridge's watcher, whatever came.
  ~SlaveWatch();
  SlaveWatch(const SlaveWatch&) = delete;
  SlaveWatch& operator=(const SlaveWatch&) = delete;

  // Takes the slave over, with an instance `make` returns (within what the
  // port's open promised, say); false when it stays with the bridge's
  // watcher. A slave taken over already keeps its instance.
  bool TakeOver(const std::function<int()>& make = NewWatchInstance);
  // How epoch `epoch` stands (SlaveTimeline::Look).
  SlaveTimeline::View Look(std::uint64_t epoch, bool hung_up = false);
  // The ends before number `epoch` are served: forgotten.
  void Served(std::uint64_t epoch);
  // A close waits to be settled: look again within a millisecond or two.
  bool Unsure() const { return timeline_ && timeline_->Unsure(); }
  // Gives the slave back when its own watch saw nothing since the last
  // look; false, with what came taken in, otherwise.
  bool GiveBack();

 private:
  // Takes in what the own watch queued; false when nothing came.
  bool ReadEvents();
  // Drops what the own watch queued (the bridge's watcher counted it).
  void DropEvents();
  void Close();

  PtyWatcher& watcher_;
  const int watch_;
  const std::string path_;
  int fd_ = -1;  // the own watch's inotify instance
  int own_watch_ = -1;
  bool gone_ = false;  // the slave went with its pty
  // Set while the slave is taken over.
  std::optional<SlaveTimeline> timeline_;
};

}  // namespace lvdrv::ptybridge
