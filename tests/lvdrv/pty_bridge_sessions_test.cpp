// One program after another on a pty port: each is served by a port
// session of its own, with the bytes it wrote and the bytes that came for
// it, and nothing of the program before or after it. An input flush holds
// the program's next request for one answer of the device, and bytes the
// port holds for a reconnect at the last close are waited for or said lost.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "devsim/channels/channel_server.h"
#include "lvdrv/ptybridge/bridge.h"
#include "lvdrv/ptybridge/pty_port.h"
#include "lvdrv/ptybridge/pty_watcher.h"
#include "lvdrv/ptybridge/repeat_limiter.h"
#include "platform/os/store_paths.h"
#include "platform/time/time_constants.h"
#include "tests/lvdrv/pty_bridge_fixture.h"

namespace lvdrvtest {
namespace {

using devsim::channels::ChannelServer;
using devsim::channels::CommandRecord;
using devsim::channels::FaultAction;
using devsim::channels::FaultRule;
using devsim::channels::SerialOptions;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kGuard{10000};
const std::string kOld = "OLD-SESSION-BYTES";

// Whatever arrives on `fd` within `span`.
std::string ReadFor(int fd, milliseconds span) { return ReadSome(fd, std::string::npos, span); }

// A line that loops back what the device sends on it, at once.
SerialOptions Loopback() {
  SerialOptions options;
  options.paced = false;
  // A purge then asks command 20 whatever the bridge does, so a slow
  // answer to it keeps the session busy either way.
  options.supports_clean_buffer = false;
  return options;
}

// The device answers the first command 20 this late.
FaultRule SlowFirstFlush(milliseconds delay) { return FaultRule{20, FaultAction::kDelay, delay, 1, 1}; }

class PtySessionsTest : public PtyBridgeTest {
 protected:
  int OpenLink() const { return ::open(Link().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK); }
  std::size_t Count(std::uint8_t command) {
    std::size_t n = 0;
    for (const CommandRecord& r : server_->Serial(1)->Records()) n += r.frame[0] == command;
    return n;
  }
  // The port session has sent the port's settings.
  bool SessionUp() {
    return WaitUntil([&] { return Count(24) > 0; });
  }
  // The session serves the program: a byte it writes reaches the device
  // (played by the test).
  bool SessionServes(int fd) {
    if (::write(fd, "s", 1) != 1 || !server_->Serial(1)->WaitForPeerData(1, kGuard)) return false;
    server_->Serial(1)->TakePeerData();
    return true;
  }
};

// ---- each program's bytes stay in its own session --------------------------

struct EarlierSessionCase {
  const char* name;
  int device;  // the device's address 127.s.40.<device>
  // The device answers the first input flush this late: the port's
  // session is busy meanwhile (0: at once).
  milliseconds flush_answer_delay;
  // The first program waits for its port session (else it writes and
  // closes at once), flushes its input (as pyserial's open does), writes,
  // and closes this long after its write.
  bool waits;
  bool flushes;
  milliseconds holds;
  // The device sends this to the first program, which never reads it.
  std::string unread;
  // The second program opens this long after the first one's close and
  // flushes its input (or not).
  milliseconds reopen_after;
  bool second_flushes;
};

void PrintTo(const EarlierSessionCase& c, std::ostream* out) { *out << c.name; }

class EarlierSessionTest : public PtySessionsTest, public ::testing::WithParamInterface<EarlierSessionCase> {};

// A program writes and closes; the next one opens the port. What the
// device echoes of the first one's bytes, and what the first one left
// unread, never reach the second one; the first one's bytes all go out,
// once, in a port session before the second one's, which carries only
// the second one's bytes.
TEST_P(EarlierSessionTest, NothingThatCameForTheProgramBeforeReachesTheNext) {
  const EarlierSessionCase& c = GetParam();
  UseTimeScale("0.2");  // the device's late answer comes within the driver's wait
  START_BRIDGE(c.device, true, 1, Loopback());
  if (c.flush_answer_delay.count() > 0) server_->Serial(1)->AddFault(SlowFirstFlush(c.flush_answer_delay));
  int first = OpenLink();
  ASSERT_GE(first, 0);
  if (c.waits) {
    ASSERT_TRUE(SessionUp());
  }
  if (c.flushes) {
    ASSERT_EQ(0, ::tcflush(first, TCIFLUSH));
  }
  if (!c.unread.empty()) {
    // Once the session runs (its own echo came back), the device sends more.
    ASSERT_EQ(1, ::write(first, "s", 1));
    ASSERT_EQ("s", ReadSome(first, 1));
    server_->Serial(1)->PushPeerData(devsim::channels::Bytes(c.unread.begin(), c.unread.end()));
    pollfd p{first, POLLIN, 0};
    ASSERT_EQ(1, ::poll(&p, 1, static_cast<int>(kGuard.count()))) << "the device's bytes never came";
  }
  ASSERT_EQ(static_cast<ssize_t>(kOld.size()), ::write(first, kOld.data(), kOld.size()));
  std::this_thread::sleep_for(c.holds);
  ::close(first);
  std::this_thread::sleep_for(c.reopen_after);
  int second = OpenLink();
  ASSERT_GE(second, 0);
  if (c.second_flushes) {
    ASSERT_EQ(0, ::tcflush(second, TCIFLUSH));
  }
  EXPECT_EQ("", ReadFor(second, c.flush_answer_delay + milliseconds(300)))
      << "the second program received bytes that came for the first";
  ASSERT_EQ(3, ::write(second, "NEW", 3));
  EXPECT_EQ("NEW", ReadSome(second, 3)) << "the second program was not served";
  EXPECT_EQ("", ReadFor(second, milliseconds(100)));
  ::close(second);
  std::vector<std::string> sent = DataByConnection(*server_);
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ("NEW", sent.back()) << "the second program's session carried more than its bytes";
  std::string before;
  for (std::size_t i = 0; i + 1 < sent.size(); ++i) before += sent[i];
  EXPECT_EQ(1u, Occurrences(before, kOld)) << "the first program's bytes: " << before;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, EarlierSessionTest,
    ::testing::Values(
        EarlierSessionCase{"ReopenedAtOnceWhileThePortPurged", 30, milliseconds(400), true, true, milliseconds(50),
                           "", milliseconds(0), true},
        EarlierSessionCase{"Reopened100msLaterWhileThePortPurged", 31, milliseconds(400), true, true,
                           milliseconds(50), "", milliseconds(100), true},
        EarlierSessionCase{"TheFirstWroteAndClosedAtOnce", 32, milliseconds(0), false, false, milliseconds(0), "",
                           milliseconds(100), false},
        EarlierSessionCase{"TheFirstLeftBytesUnread", 33, milliseconds(0), true, false, milliseconds(50), "UNREAD",
                           milliseconds(100), false}),
    [](const ::testing::TestParamInfo<EarlierSessionCase>& info) { return std::string(info.param.name); });

// The device is away when the first program writes more than the port
// holds and closes; a second program opens the port and writes while the
// first one's write waits for the reconnect. The first one's bytes go out
// once the device is back, and the second one's in a port session of its
// own after that (the first one's drain used to read them and send them
// on its connection).
TEST_F(PtySessionsTest, ANewProgramsBytesWaitForItsOwnSession) {
  START_BRIDGE(34, true, 1, PtyPeer(false));
  int first = OpenLink();
  ASSERT_GE(first, 0);
  ASSERT_TRUE(SessionServes(first));
  ASSERT_TRUE(DeviceAway(true));
  ASSERT_TRUE(WaitUntil([&] { return !Port(9)->data.Connected(); }));
  const std::string written = std::string(6000, 'a') + kOld;
  ASSERT_EQ(static_cast<ssize_t>(written.size()), ::write(first, written.data(), written.size()));
  std::this_thread::sleep_for(milliseconds(5));
  ::close(first);
  std::this_thread::sleep_for(milliseconds(10));
  int second = OpenLink();
  ASSERT_GE(second, 0);
  ASSERT_EQ(7, ::write(second, "B-BYTES", 7));
  std::this_thread::sleep_for(milliseconds(5));
  ASSERT_TRUE(DeviceAway(false));
  ASSERT_TRUE(server_->Serial(1)->WaitForPeerData(written.size() + 7, kGuard)) << "not everything arrived";
  devsim::channels::Bytes line = server_->Serial(1)->TakePeerData();
  EXPECT_TRUE(std::string(line.begin(), line.end()) == written + "B-BYTES") << "the bytes arrived changed";
  std::vector<std::string> sent = DataByConnection(*server_);
  ASSERT_GE(sent.size(), 2u);
  EXPECT_TRUE(sent.back() == "B-BYTES") << "the second program's bytes went with the first one's session (its "
                                           "connection carried "
                                        << sent.back().size() << " bytes)";
  ::close(second);
}

// A second program opens the port and writes while the first one's last
// bytes still wait to be read (the session waits for the device): they
// lie one after the other in the pty and cannot be told apart. All of
// them go out with the first program's session, and the second program
// is hung up, and told why on lvdrvd's standard error, rather than left
// believing its bytes went in a session of its own.
TEST_F(PtySessionsTest, ANewProgramThatWroteBeforeTheLastOnesBytesWereReadIsHungUp) {
  UseTimeScale("0.2");
  START_BRIDGE(35, true, 1, Loopback());
  server_->Serial(1)->AddFault(SlowFirstFlush(milliseconds(400)));
  int first = OpenLink();
  ASSERT_GE(first, 0);
  ASSERT_TRUE(SessionUp());
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(0, ::tcflush(first, TCIFLUSH));
  ASSERT_TRUE(WaitForRecord([](const CommandRecord& r) { return r.frame[0] == 20; }));
  ASSERT_EQ(static_cast<ssize_t>(kOld.size()), ::write(first, kOld.data(), kOld.size()));
  ::close(first);
  int second = OpenLink();
  ASSERT_GE(second, 0);
  ASSERT_EQ(3, ::write(second, "NEW", 3));
  // The hang-up: reads end, or fail.
  std::string got;
  char buffer[64];
  bool hung_up = WaitUntil([&] {
    ssize_t n = ::read(second, buffer, sizeof buffer);
    if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
    return n == 0 || (n < 0 && errno != EAGAIN);
  });
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(hung_up) << "the second program was not hung up; it got: " << got;
  EXPECT_EQ(std::string::npos, got.find(kOld));
  EXPECT_NE(std::string::npos, said.find("wrote before that one's last bytes were read")) << said;
  ASSERT_TRUE(WaitUntil([&] { return Occurrences(DataByConnection(*server_).front(), kOld + "NEW") == 1; }))
      << "the first program's bytes did not go with its session";
  ::close(second);
}

// ---- an input flush ----------------------------------------------------------

// A program's tcflush(TCIFLUSH) (pyserial's open does one) holds its next
// request for the device's answer to one flush, not for the port's receive
// settle (200 ms and more, which a Win32 program's purge still waits for):
// a program that gives the echo of its first byte 150 ms, as a program
// with a short read timeout does, gets it. In real time, for the settle.
TEST_F(PtySessionsTest, TheFirstRequestAfterAnInputFlushIsAnsweredWithoutTheSettle) {
  UseTimeScale("1");
  START_BRIDGE(36);
  int fd = OpenLink();
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(SessionUp());
  std::string got;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(0, ::tcflush(fd, TCIFLUSH));
    ASSERT_EQ(1, ::write(fd, "x", 1));
    got += ReadFor(fd, milliseconds(150)).substr(0, 1);
  }
  ::close(fd);
  EXPECT_EQ("xxx", got) << "a request after an input flush waited for the settle";
}

// ---- bytes held for a reconnect at the last close ------------------------------

struct HeldCase {
  const char* name;
  int device;
  FaultRule answer;  // what the device does with the reconnect's flush
  bool arrive;       // the held bytes reach the device (else the loss is said)
};

void PrintTo(const HeldCase& c, std::ostream* out) { *out << c.name; }

class HeldAtCloseTest : public PtySessionsTest, public ::testing::WithParamInterface<HeldCase> {};

// The connection is lost and made again; the reconnect's flush is not
// answered yet when the program writes and closes, so the port holds the
// bytes (both connections are up). The bridge waits for them up to the
// drain limit: they go out once the flush is answered; a flush never
// answered within the limit makes the loss said on lvdrvd's standard
// error, with the bytes dropped (the port's close used to drop them
// without a word).
TEST_P(HeldAtCloseTest, BytesHeldAtTheLastCloseAreWaitedForOrTheirLossSaid) {
  const HeldCase& c = GetParam();
  START_BRIDGE(c.device, true, 1, PtyPeer(false));
  int fd = OpenLink();
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(SessionServes(fd));
  const std::size_t flushes = Count(20);
  server_->Serial(1)->AddFault(c.answer);
  ::testing::internal::CaptureStderr();
  server_->Drop({devsim::channels::kFirstCommandPort, devsim::channels::kFirstDataPort}, true);
  ASSERT_TRUE(WaitUntil([&] { return Count(20) > flushes; })) << "no reconnect";
  ASSERT_EQ(4, ::write(fd, "HELD", 4));
  ::close(fd);
  const bool arrived = server_->Serial(1)->WaitForPeerData(4, c.arrive ? kGuard : milliseconds(1000));
  const bool closed = WaitUntil([&] { return (Port(9)->flags.load() & lvdrv::kPortSessionOpen) == 0; });
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(closed);
  EXPECT_EQ(c.arrive, arrived);
  // The loss is said with its amount (it once named none).
  const bool loss_said = said.find("COM9: the device stayed away for " +
                                   std::to_string(lv::timing::Scaled(lv::timing::kDrvPtyDrainStall).count()) +
                                   " ms; 4 bytes the port still held of the program's last writes are dropped") !=
                         std::string::npos;
  EXPECT_EQ(!c.arrive, loss_said) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Flush, HeldAtCloseTest,
    ::testing::Values(HeldCase{"AnsweredLate", 37, FaultRule{20, FaultAction::kDelay, milliseconds(40), 1, 1}, true},
                      HeldCase{"NeverAnswered", 38, FaultRule{20, FaultAction::kOmit, milliseconds(0), 1, -1}, false}),
    [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// ---- a removed port's link ------------------------------------------------------

// A removed port's pty closes after a port of the same number was added
// again (the bridge stops removed ports outside its lock): the new port's
// link stays.
TEST_F(PtySessionsTest, ARemovedPortsCloseLeavesTheLinkOfThePortAddedInItsPlace) {
  StartDriver();
  std::string error;
  ASSERT_TRUE(lv::os::EnsurePrivateDir(lvdrv::ptybridge::Bridge::LinkFolder(), &error)) << error;
  lvdrv::ptybridge::PtyWatcher watcher;
  ASSERT_TRUE(watcher.Open(error)) << error;
  lvdrv::ptybridge::RepeatLimiter log(std::chrono::seconds(60));
  std::mutex hang_ups;
  lvdrv::ptybridge::RetiredPtys retired(std::chrono::seconds(1), 4, [] { return 0L; });
  const lvdrv::ptybridge::PtyPortContext context{*driver_, lvdrv::ptybridge::Bridge::LinkFolder(), true, watcher, log,
                                                  [] {}, hang_ups, retired};
  lvdrv::ptybridge::PtyPort removed(context, 9), added(context, 9);
  ASSERT_TRUE(removed.MakePty(error)) << error;
  ASSERT_TRUE(added.MakePty(error)) << error;
  char target[128] = {};
  ASSERT_GT(::readlink(added.LinkPath().c_str(), target, sizeof target - 1), 0);
  removed.Stop();
  char after[128] = {};
  ASSERT_GT(::readlink(added.LinkPath().c_str(), after, sizeof after - 1), 0) << "the new port's link is gone";
  EXPECT_STREQ(target, after);
  added.Stop();
  EXPECT_LT(::readlink(added.LinkPath().c_str(), after, sizeof after - 1), 0);
}

}  // namespace
}  // namespace lvdrvtest
