// The pty bridge's ports and links: what many ports cost, links that are
// never missing and never name another port's pty, links a crashed run
// left behind, a pty made again after a failure, and messages that come
// again and again.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "devsim/channels/channel_server.h"
#include "lvdrv/ptybridge/bridge.h"
#include "lvdrv/ptybridge/pty_modes.h"
#include "lvdrv/ptybridge/repeat_limiter.h"
#include "lvdrv/ptybridge/retired_ptys.h"
#include "platform/profile/profile.h"
#include "platform/time/time_constants.h"
#include "tests/lvdrv/process_figures.h"
#include "tests/lvdrv/pty_bridge_fixture.h"

namespace lvdrvtest {
namespace {

using devsim::channels::ChannelServer;
using lvdrv::ptybridge::Bridge;
using lvdrv::ptybridge::RepeatLimiter;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kGuard{10000};

std::string LinkOf(int com) { return Bridge::LinkFolder() + "/COM" + std::to_string(com); }

// The link is there and names something that exists.
bool Linked(int com) {
  struct stat st {};
  return ::lstat(LinkOf(com).c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(LinkOf(com).c_str(), &st) == 0;
}

// Waits until the slave is hung up: end of file, EIO, or POLLHUP.
void AwaitHangUp(int fd, milliseconds limit = kGuard) {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) != 1) continue;
    if (p.revents & (POLLHUP | POLLERR)) return;
    char byte = 0;
    if (::read(fd, &byte, 1) <= 0) return;
  }
}

// Bytes written and read back through the link, as a program would.
bool Carries(int com) {
  int fd = ::open(LinkOf(com).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  const std::string out = "carried";
  const bool ok = ::write(fd, out.data(), out.size()) == static_cast<ssize_t>(out.size()) &&
                  ReadSome(fd, out.size()) == out;
  ::close(fd);
  return ok;
}

class PtyLinksTest : public PtyBridgeTest {
 protected:
  // The driver with ports 1..count of the device at 127.s.41.n as
  // COM1..count (nobody listens there: no port opens) and the bridge.
  void StartPorts(int n, int count) {
    WriteParameters(0, 0, 1, 1);
    StartDriver();
    for (int com = 1; com <= count; ++com) {
      ASSERT_EQ(STATUS_SUCCESS, AddPort(Loopback(41, n), static_cast<DWORD>(com), static_cast<DWORD>(com)));
    }
    StartBridge();
  }

  void StartBridge() {
    bridge_ = std::make_unique<Bridge>(*driver_);
    std::string error;
    ASSERT_TRUE(bridge_->Start(error)) << error;
  }
};

// Ports nobody holds cost the bridge one inotify instance and one thread
// whatever their number, and a descriptor each (the pty's master): the
// per-user limit of inotify instances (128) is no limit on the ports.
TEST_F(PtyLinksTest, PortsShareOneInotifyInstanceAndOneThread) {
  WriteParameters(0, 0, 1, 1);
  StartDriver();
  constexpr int kPorts = 8;
  for (int com = 1; com <= kPorts; ++com) {
    ASSERT_EQ(STATUS_SUCCESS, AddPort(Loopback(41, 1), static_cast<DWORD>(com), static_cast<DWORD>(com)));
  }
  const ProcessFigures before = ReadProcessFigures();
  StartBridge();
  ASSERT_TRUE(WaitUntil([] {
    for (int com = 1; com <= kPorts; ++com) {
      if (!Linked(com)) return false;
    }
    return true;
  }));
  const ProcessFigures after = ReadProcessFigures();
  EXPECT_EQ(1, after.inotify_instances - before.inotify_instances);
  EXPECT_LE(after.threads - before.threads, 1);
  // A master per port, the inotify instance, the event loop and its eventfd.
  EXPECT_LE(after.fds - before.fds, kPorts + 3);
}

// Two ports whose devices refuse, each reopened by a program without
// pause: every open finds its link, and reaches its own port's pty (each
// port's fresh pty shows its own win.ini rate), while the bridge hangs one
// pty up after the other and puts fresh ones in place.
TEST_F(PtyLinksTest, ReopeningRefusedPortsNeverFindsALinkMissingOrCrossed) {
  WriteProfileStringA("Ports", "COM1:", "1200,n,8,1");
  WriteProfileStringA("Ports", "COM2:", "4800,n,8,1");
  StartPorts(2, 2);
  ASSERT_TRUE(WaitUntil([] { return Linked(1) && Linked(2); }));
  struct Tally {
    std::atomic<int> opens{0}, missing{0}, failed{0}, crossed{0};
  };
  Tally tally[2];
  std::atomic<bool> stop{false};
  auto reopen = [&](int com, std::uint32_t own) {
    while (!stop.load()) {
      int fd = ::open(LinkOf(com).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      Tally& t = tally[com - 1];
      ++t.opens;
      if (fd < 0) {
        ++(errno == ENOENT ? t.missing : t.failed);
        continue;
      }
      lvdrv::ptybridge::PtyModes modes;
      if (lvdrv::ptybridge::ReadPtyModes(fd, modes) && modes.speed != own) ++t.crossed;
      AwaitHangUp(fd);
      ::close(fd);
    }
  };
  std::thread first(reopen, 1, 1200u), second(reopen, 2, 4800u);
  std::this_thread::sleep_for(milliseconds(1500));
  stop = true;
  first.join();
  second.join();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("COM" + std::to_string(i + 1));
    EXPECT_GT(tally[i].opens.load(), 10);
    EXPECT_EQ(0, tally[i].missing.load()) << "opens that found no link (of " << tally[i].opens << ")";
    EXPECT_EQ(0, tally[i].failed.load()) << "opens that failed otherwise (of " << tally[i].opens << ")";
    EXPECT_EQ(0, tally[i].crossed.load()) << "opens that reached the other port's pty (of " << tally[i].opens << ")";
  }
}

// An open of a link reads it (/dev/pts/N) and then looks N up; on a
// loaded machine time passes between the two. Here an opener of COM1
// does the same with a pause of its own between them, while programs
// reopen COM1..COM4, whose devices refuse, as fast as their ptys hang up:
// every open hangs its port's pty up and a fresh one takes the link and,
// as the kernel likes, the lowest pty number free. The opener reaches
// COM1's pty (live or hung up), or fails with ENOENT or EIO when the pty
// it read of was let go of meanwhile; never another port's pty (its own
// rate shows, or its link names it), for as long as a pty's number is
// kept after its port let go of it.
class LinkReadThenOpenTest : public PtyLinksTest, public ::testing::WithParamInterface<int> {};

TEST_P(LinkReadThenOpenTest, NeverReachesAnotherPortsPty) {
  constexpr int kPorts = 4;
  const std::uint32_t rates[kPorts] = {1200, 4800, 9600, 19200};
  for (int com = 1; com <= kPorts; ++com) {
    WriteProfileStringA("Ports", ("COM" + std::to_string(com) + ":").c_str(),
                        (std::to_string(rates[com - 1]) + ",n,8,1").c_str());
  }
  StartPorts(7, kPorts);
  ASSERT_TRUE(WaitUntil([] {
    for (int com = 1; com <= kPorts; ++com) {
      if (!Linked(com)) return false;
    }
    return true;
  }));
  std::atomic<bool> stop{false};
  std::atomic<int> hang_ups{0};
  auto reopen = [&](int com) {
    while (!stop.load()) {
      int fd = ::open(LinkOf(com).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      if (fd < 0) continue;
      AwaitHangUp(fd, milliseconds(500));
      ::close(fd);
      ++hang_ups;
    }
  };
  std::vector<std::thread> reopeners;
  for (int com = 1; com <= kPorts; ++com) reopeners.emplace_back(reopen, com);

  // A pty's number is kept this long after its port let go of it: an
  // open that took longer proves nothing.
  const auto hold = lv::timing::Scaled(lv::timing::kDrvPtyNumberHold);
  const milliseconds pause(GetParam());
  int in_time = 0, own = 0, failed = 0, crossed = 0;
  std::vector<std::string> odd;
  for (const auto end = Clock::now() + milliseconds(1500); Clock::now() < end;) {
    const auto read_at = Clock::now();
    char target[128] = {};
    if (::readlink(LinkOf(1).c_str(), target, sizeof target - 1) <= 0) continue;
    std::this_thread::sleep_for(pause);
    int fd = ::open(target, O_RDWR | O_NOCTTY | O_NONBLOCK);
    const int why = errno;
    if (Clock::now() - read_at >= hold) {
      if (fd >= 0) ::close(fd);
      continue;
    }
    ++in_time;
    if (fd < 0) {
      if (why == ENOENT || why == EIO) {
        ++failed;
      } else {
        odd.push_back(std::strerror(why));
      }
      continue;
    }
    struct stat mine {}, theirs {};
    bool other = false;
    lvdrv::ptybridge::PtyModes modes;
    if (lvdrv::ptybridge::ReadPtyModes(fd, modes) && modes.speed != rates[0]) other = true;
    for (int com = 2; com <= kPorts && ::fstat(fd, &mine) == 0; ++com) {
      if (::stat(LinkOf(com).c_str(), &theirs) == 0 && theirs.st_rdev == mine.st_rdev) other = true;
    }
    ++(other ? crossed : own);
    ::close(fd);
  }
  stop = true;
  for (auto& reopener : reopeners) reopener.join();
  EXPECT_EQ(0, crossed) << "of " << in_time << " opens in time, " << own << " reached COM1, " << failed
                        << " failed (ENOENT, EIO); " << hang_ups << " hang-ups";
  EXPECT_TRUE(odd.empty()) << odd.front();
  EXPECT_GT(in_time, 20);
  EXPECT_GT(hang_ups.load(), 100) << "the ports were hardly remade";
}

INSTANTIATE_TEST_SUITE_P(PauseMs, LinkReadThenOpenTest, ::testing::Values(0, 1, 5));

// Links a crashed run left in the bridge's folder name pty numbers that
// other programs' terminals get: the bridge removes every link there that
// it does not serve before it makes its own, and leaves other things be.
TEST_F(PtyLinksTest, LinksAnEarlierRunLeftAreRemovedAtStart) {
  const std::string folder = Bridge::LinkFolder();
  ASSERT_EQ(0, ::mkdir(folder.c_str(), 0700));
  for (const char* stale : {"COM3", "COM9.new", "COM200"}) {
    ASSERT_EQ(0, ::symlink("/dev/pts/0", (folder + "/" + stale).c_str())) << stale;
  }
  ASSERT_EQ(0, ::mkdir((folder + "/kept").c_str(), 0700));
  StartPorts(3, 1);
  EXPECT_TRUE(Linked(1));
  struct stat st {};
  for (const char* stale : {"COM3", "COM9.new", "COM200"}) {
    EXPECT_NE(0, ::lstat((folder + "/" + stale).c_str(), &st)) << stale << " is still there";
  }
  EXPECT_EQ(0, ::lstat((folder + "/kept").c_str(), &st));
}

// A port whose device refuses hangs its slave up; the fresh pty's link
// cannot be made while a directory stands in its way. Once the way is
// free, the link comes back within a few rescans, and carries bytes.
TEST_F(PtyLinksTest, APtyThatCouldNotBeMadeAgainIsTriedAgain) {
  devsim::channels::SerialOptions serial;
  serial.paced = false;
  server_ = std::make_unique<ChannelServer>(devsim::channels::ChannelOptions{Loopback(41, 4), false, {}, false, serial});
  if (!StartChannels(*server_, skipped_)) GTEST_SKIP() << "devsim: " << skipped_;
  ASSERT_TRUE(DeviceAway(true));
  WriteParameters(0, 0, 1, 1);
  StartDriver();
  ASSERT_EQ(STATUS_SUCCESS, AddPort(Loopback(41, 4), 1, 9));
  StartBridge();
  ASSERT_TRUE(WaitUntil([] { return Linked(9); }));
  char slave[128] = {};
  ASSERT_GT(::readlink(LinkOf(9).c_str(), slave, sizeof slave - 1), 0);
  // The way is blocked before the program's open fails.
  ASSERT_EQ(0, ::unlink(LinkOf(9).c_str()));
  ASSERT_EQ(0, ::mkdir(LinkOf(9).c_str(), 0700));
  ::testing::internal::CaptureStderr();
  int fd = ::open(slave, O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  AwaitHangUp(fd);
  ::close(fd);
  std::this_thread::sleep_for(lv::timing::Scaled(lv::timing::kDrvPtyRescan) * 3);  // rescans fail meanwhile
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, said.find("a directory stands there")) << said;
  ASSERT_EQ(0, ::rmdir(LinkOf(9).c_str()));
  ASSERT_TRUE(DeviceAway(false));
  EXPECT_TRUE(WaitUntil([] { return Linked(9); })) << "the link never came back";
  EXPECT_TRUE(Carries(9));
}

// A port the control device adds gets its pty before the request ends;
// when it cannot, the request fails, so whoever applied the mapping knows.
// The port stays and its pty is tried again.
TEST_F(PtyLinksTest, AnAddRequestFailsWhenThePortGetsNoPty) {
  WriteParameters(0, 0, 1, 1);
  StartDriver();
  StartBridge();
  ASSERT_EQ(STATUS_SUCCESS, AddPort(Loopback(41, 5), 1, 6));
  EXPECT_TRUE(Linked(6)) << "the add request ended before the port's pty was there";
  ASSERT_EQ(0, ::mkdir(LinkOf(7).c_str(), 0700));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(STATUS_INSUFFICIENT_RESOURCES, AddPort(Loopback(41, 5), 2, 7));
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, said.find("COM7 has no pty")) << said;
  EXPECT_TRUE(driver_->objects.HasLink("\\DosDevices\\COM7"));
  ASSERT_EQ(0, ::rmdir(LinkOf(7).c_str()));
  EXPECT_TRUE(WaitUntil([] { return Linked(7); }));
}

// A program reopening a port whose device refuses, again and again: the
// hang-up is said once, then counted, not once per open.
TEST_F(PtyLinksTest, AHangUpRepeatedForAPortIsSaidOnceAndCounted) {
  StartPorts(6, 1);
  ASSERT_TRUE(WaitUntil([] { return Linked(1); }));
  ::testing::internal::CaptureStderr();
  for (int opens = 0, tries = 0; opens < 40 && tries < 4000; ++tries) {
    int fd = ::open(LinkOf(1).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
      std::this_thread::sleep_for(milliseconds(1));
      continue;
    }
    AwaitHangUp(fd);
    ::close(fd);
    ++opens;
  }
  bridge_->Stop();  // says what it counted
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_LE(Occurrences(said, "is hung up"), 3u) << said;  // once, and a count at each minute's end (scaled)
  EXPECT_NE(std::string::npos, said.find("times in the last minute)")) << said;
}

// ---- the numbers kept ---------------------------------------------------------

// A pty with a program on its slave, as a port's is: the master and the
// program's descriptor; its number is the slave's minor.
struct HeldPty {
  int master = -1;
  int program = -1;
  unsigned number = 0;
};

HeldPty MakeHeldPty() {
  HeldPty pty;
  pty.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  char name[64] = {};
  if (pty.master < 0 || ::grantpt(pty.master) != 0 || ::unlockpt(pty.master) != 0 ||
      ::ptsname_r(pty.master, name, sizeof name) != 0) {
    ADD_FAILURE() << "no pty: " << std::strerror(errno);
    return pty;
  }
  pty.program = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  if (pty.program >= 0 && ::fstat(pty.program, &st) == 0) pty.number = minor(st.st_rdev);
  return pty;
}

// Numbers of ptys made now (closed again at once).
std::vector<unsigned> NumbersMadeNow(int count) {
  std::vector<HeldPty> made;
  std::vector<unsigned> numbers;
  for (int i = 0; i < count; ++i) made.push_back(MakeHeldPty());
  for (auto& pty : made) {
    numbers.push_back(pty.number);
    ::close(pty.program);
    ::close(pty.master);
  }
  return numbers;
}

// A retired pty (remade after a hang-up, or its port removed, with room
// to spare) hangs its program up at once, and no pty made while its hold
// lasts gets its number (the kernel would give it to the next one), also
// once the program closed.
TEST(RetiredPtysTest, ARetiredPtyHangsUpAndKeepsItsNumberForTheHold) {
  for (bool hang_up : {true, false}) {
    SCOPED_TRACE(hang_up ? "hung up" : "removed");
    lvdrv::ptybridge::RetiredPtys retired(std::chrono::hours(1), 8, [] { return 0L; });
    const std::atomic<bool> never{false};
    HeldPty pty = MakeHeldPty();
    ASSERT_GE(pty.program, 0);
    if (hang_up) retired.AwaitRoom(never);
    retired.Retire(pty.master, hang_up);
    char byte = 0;
    EXPECT_EQ(0, ::read(pty.program, &byte, 1)) << "the program was not hung up";
    ::close(pty.program);
    ASSERT_EQ(1u, retired.Kept());
    for (unsigned number : NumbersMadeNow(4)) EXPECT_NE(pty.number, number);
    // Its name is gone: an open that read it late fails.
    EXPECT_NE(0, ::access(("/dev/pts/" + std::to_string(pty.number)).c_str(), F_OK));
    retired.ReleaseAll();
    EXPECT_EQ(0u, retired.Kept());
  }
}

// At most `most` numbers are kept: a hang-up waits until the oldest
// one's hold is over. Beyond the first, a number is kept only while the
// descriptors leave the room asked for; a hang-up waits for it (unless its
// port or the bridge stops), a removed port's pty goes without.
TEST(RetiredPtysTest, HangUpsWaitForRoomAndRemovalsGoWithout) {
  const milliseconds hold = lv::timing::Scaled(milliseconds(2000));
  const std::atomic<bool> never{false};
  {
    lvdrv::ptybridge::RetiredPtys retired(hold, 2, [] { return 0L; });
    const auto before = Clock::now();
    for (int i = 0; i < 2; ++i) {
      retired.AwaitRoom(never);
      HeldPty pty = MakeHeldPty();
      retired.Retire(pty.master, true);
      ::close(pty.program);
    }
    retired.AwaitRoom(never);
    EXPECT_GE(Clock::now() - before, hold) << "the hang-up did not wait for the oldest hold";
    EXPECT_LE(retired.Kept(), 1u);
  }
  {
    // No room at all: the first number of a hang-up is kept all the same
    // (its fresh pty costs that descriptor anyway), no other.
    lvdrv::ptybridge::RetiredPtys retired(std::chrono::hours(1), 8, [] { return 1L << 40; });
    HeldPty removed = MakeHeldPty(), hung_up = MakeHeldPty();
    retired.Retire(removed.master, false);
    EXPECT_EQ(0u, retired.Kept());
    retired.AwaitRoom(never);
    retired.Retire(hung_up.master, true);
    EXPECT_EQ(1u, retired.Kept());
    // A hang-up waits for room until its port stops, or the bridge does.
    std::atomic<bool> port_stops{false};
    std::atomic<int> waits_over{0};
    auto await_room = [&](const std::atomic<bool>& give_up, bool expected) {
      EXPECT_EQ(expected, retired.AwaitRoom(give_up));
      ++waits_over;
    };
    std::thread stopped_port(await_room, std::cref(port_stops), false), bridge_stops(await_room, std::cref(never), true);
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(0, waits_over.load());
    port_stops = true;
    retired.WakeWaiters();
    stopped_port.join();
    EXPECT_EQ(1, waits_over.load());
    retired.ReleaseAll();
    bridge_stops.join();
    EXPECT_EQ(0u, retired.Kept());
    HeldPty late = MakeHeldPty();
    retired.Retire(late.master, true);  // stopped: nothing is kept
    EXPECT_EQ(0u, retired.Kept());
    for (int program : {removed.program, hung_up.program, late.program}) ::close(program);
  }
}

// ---- the limiter itself ------------------------------------------------------

TEST(RepeatLimiterTest, SaysAMessageOnceAWindowAndThenItsCount) {
  std::vector<std::string> lines;
  RepeatLimiter log(std::chrono::hours(1), [&](const std::string& line) { lines.push_back(line); });
  for (int i = 0; i < 1235; ++i) log.Say("COM1 hang-up", "COM1: hung up #" + std::to_string(i));
  log.Say("COM2 hang-up", "COM2: hung up");
  ASSERT_EQ((std::vector<std::string>{"COM1: hung up #0", "COM2: hung up"}), lines);
  log.Flush();  // the window is not over: nothing more
  EXPECT_EQ(2u, lines.size());
  log.Flush(true);
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ("COM1: hung up #1234 (repeated 1,234 times in the last minute)", lines[2]);
  // Said afresh after the end.
  log.Say("COM1 hang-up", "COM1: hung up again");
  EXPECT_EQ("COM1: hung up again", lines.back());
}

TEST(RepeatLimiterTest, AWindowThatIsOverSaysItsCountAndCountsOn) {
  std::vector<std::string> lines;
  RepeatLimiter log(milliseconds(0), [&](const std::string& line) { lines.push_back(line); });
  log.Say("k", "first");
  log.Say("k", "second");  // a new window: said, no count (the first had no repeats)
  EXPECT_EQ((std::vector<std::string>{"first", "second"}), lines);
  RepeatLimiter slow(milliseconds(50), [&](const std::string& line) { lines.push_back(line); });
  lines.clear();
  slow.Say("k", "a");
  slow.Say("k", "b");
  slow.Say("k", "c");
  std::this_thread::sleep_for(milliseconds(60));
  slow.Flush();
  EXPECT_EQ((std::vector<std::string>{"a", "c (repeated 2 times in the last minute)"}), lines);
  slow.Say("k", "d");  // within the window the count started
  slow.Flush(true);
  EXPECT_EQ("d (repeated 1 time in the last minute)", lines.back());
}

TEST(RepeatLimiterTest, GroupsNumbersByThousands) {
  EXPECT_EQ("7", lvdrv::ptybridge::GroupedNumber(7));
  EXPECT_EQ("999", lvdrv::ptybridge::GroupedNumber(999));
  EXPECT_EQ("1,000", lvdrv::ptybridge::GroupedNumber(1000));
  EXPECT_EQ("55,126", lvdrv::ptybridge::GroupedNumber(55126));
  EXPECT_EQ("1,234,567", lvdrv::ptybridge::GroupedNumber(1234567));
}

}  // namespace
}  // namespace lvdrvtest
