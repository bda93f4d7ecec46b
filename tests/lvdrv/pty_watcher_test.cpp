// The bridge's watcher of pty slaves on its own, with real ptys: a queue of
// events that overflowed is made up for by what each master shows, and a
// slave a session took over costs the watcher no event per write.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "lvdrv/ptybridge/pty_watcher.h"
#include "lvdrv/ptybridge/slave_watch.h"

namespace lvdrvtest {
namespace {

using lvdrv::ptybridge::PtyWatcher;
using lvdrv::ptybridge::SlaveWatch;

// A pty whose master the test holds, watched by `watcher`.
struct WatchedPty {
  int master = -1;
  std::string slave_path;
  int watch = -1;

  explicit WatchedPty(PtyWatcher& watcher, int com) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    char name[128] = {};
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name)) {
      return;
    }
    slave_path = name;
    watch = watcher.Watch(slave_path, com, master);
  }
  ~WatchedPty() {
    if (master >= 0) ::close(master);
  }
  int OpenSlave() const { return ::open(slave_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK); }
  // Takes what programs wrote, so that their writes never wait.
  void Drain() const {
    char buffer[4096];
    while (::read(master, buffer, sizeof buffer) > 0) {
    }
  }
};

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1;
}

// More single-byte writes to two slaves, one after the other (so that the
// events cannot merge), than an inotify queue holds (16,384 by default).
void Flood(const WatchedPty& one, int one_fd, const WatchedPty& two, int two_fd) {
  for (int i = 0; i < 12000; ++i) {
    ASSERT_EQ(1, ::write(one_fd, "x", 1));
    ASSERT_EQ(1, ::write(two_fd, "y", 1));
    if (i % 1000 == 999) {
      one.Drain();
      two.Drain();
    }
  }
}

class PtyWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(watcher_.Open(error)) << error;
  }
  PtyWatcher watcher_;
};

// While the queue overflows: a program opens one idle slave, another
// opens a second one, writes and closes, and one of the flooding programs
// closes; a fifth slave stays idle. The events are lost; what the masters
// show stands for them (the idle one's master, readable as a hung-up
// master is, holds no bytes: nobody wrote there).
TEST_F(PtyWatcherTest, AnOverflowedQueueIsMadeUpForByWhatEachMasterShows) {
  WatchedPty busy(watcher_, 1), busier(watcher_, 2), opened(watcher_, 3), came_and_went(watcher_, 4),
      idle(watcher_, 5);
  for (const WatchedPty* pty : {&busy, &busier, &opened, &came_and_went, &idle}) ASSERT_GE(pty->watch, 0);
  int busy_fd = busy.OpenSlave(), busier_fd = busier.OpenSlave();
  ASSERT_GE(busy_fd, 0);
  ASSERT_GE(busier_fd, 0);
  bool unsure = false;
  watcher_.TakeChanges(unsure);
  Flood(busy, busy_fd, busier, busier_fd);
  int opened_fd = opened.OpenSlave();
  int gone_fd = came_and_went.OpenSlave();
  ASSERT_EQ(5, ::write(gone_fd, "bytes", 5));
  ::close(gone_fd);
  ::close(busier_fd);
  busier.Drain();
  const auto changed = watcher_.TakeChanges(unsure);
  auto was_changed = [&](const WatchedPty& pty, int com) { return changed.count({com, pty.watch}) == 1; };
  EXPECT_TRUE(was_changed(opened, 3));
  EXPECT_TRUE(was_changed(came_and_went, 4));
  EXPECT_TRUE(was_changed(busier, 2));
  // Held and written now: an epoch runs.
  PtyWatcher::View view = watcher_.Look(opened.watch, 0);
  EXPECT_FALSE(view.end);
  EXPECT_EQ(1, view.holders);
  // Opened, written and closed unseen: an epoch that ended and wrote.
  view = watcher_.Look(came_and_went.watch, 0);
  ASSERT_TRUE(view.end);
  EXPECT_TRUE(view.end->wrote);
  // Closed unseen: its epoch ended; the one still held runs.
  EXPECT_TRUE(watcher_.Look(busier.watch, 0).end);
  view = watcher_.Look(busy.watch, 0);
  EXPECT_FALSE(view.end);
  EXPECT_EQ(1, view.holders);
  // Nobody came: no epoch is made up.
  view = watcher_.Look(idle.watch, 0);
  EXPECT_FALSE(view.end);
  EXPECT_EQ(0, view.holders);
  ::close(busy_fd);
  ::close(opened_fd);
}

// A session that took its slave over counts its writes in a watch of its
// own, where they merge: however many bytes the program writes one at a
// time, the bridge's watcher queues nothing, and the session still knows
// where the program's last write stands against its close.
TEST_F(PtyWatcherTest, ASlaveTakenOverQueuesNothingOnTheWatcherPerWrite) {
  WatchedPty pty(watcher_, 1);
  ASSERT_GE(pty.watch, 0);
  int fd = pty.OpenSlave();
  ASSERT_GE(fd, 0);
  bool unsure = false;
  watcher_.TakeChanges(unsure);
  {
    SlaveWatch slave(watcher_, pty.watch, pty.slave_path);
    ASSERT_TRUE(slave.TakeOver());
    const auto before = slave.Look(0);
    for (int i = 0; i < 20000; ++i) {
      ASSERT_EQ(1, ::write(fd, "x", 1));
      if (i % 1000 == 999) pty.Drain();
    }
    EXPECT_FALSE(Readable(watcher_.Fd())) << "the watcher queued events for the writes";
    const auto written = slave.Look(0);
    EXPECT_GT(written.last_write, before.now);
    EXPECT_EQ(1, written.holders);
    ::close(fd);
    EXPECT_TRUE(Readable(watcher_.Fd())) << "the close did not reach the watcher (it wakes the session)";
    const auto closed = slave.Look(0, true);
    ASSERT_TRUE(closed.end);
    EXPECT_TRUE(closed.end->wrote);
    EXPECT_EQ(written.last_write, closed.end->last_write);
    EXPECT_GT(closed.end->at, closed.end->last_write);
    EXPECT_TRUE(slave.GiveBack());
  }
  // Back with the watcher, with the same numbers.
  const auto view = watcher_.Look(pty.watch, 0);
  ASSERT_TRUE(view.end);
  EXPECT_TRUE(view.end->wrote);
  // A program writing while nobody serves the slave is counted here again.
  fd = pty.OpenSlave();
  ASSERT_EQ(1, ::write(fd, "z", 1));
  EXPECT_GT(watcher_.Look(pty.watch, 1).last_write, view.now);
  ::close(fd);
}

}  // namespace
}  // namespace lvdrvtest
