// Programs taking turns on a pty port: one writes a line and closes, the
// next opens the port at once (or 1, 5, 50 ms later) and only reads; or
// one writes, reads its echo and closes, and the next writes at once. The
// next one is served by a session of its own, never hung up, and nothing
// of the first one's session reaches it; every byte reaches the device
// once. Rounds follow each other without a pause (the next round's first
// program opens as the last one closes), on a device that answers at once
// and on a slow one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "devsim/channels/channel_server.h"
#include "platform/profile/profile.h"
#include "tests/lvdrv/pty_bridge_fixture.h"

namespace lvdrvtest {
namespace {

using devsim::channels::SerialOptions;
using std::chrono::milliseconds;

constexpr milliseconds kGuard{5000};
// How long a program that only reads hears nothing at first (the earlier
// program's session ends meanwhile).
constexpr milliseconds kQuiet{50};
// How long the device waits for its line to reach a program that only
// reads before it sends it again.
constexpr milliseconds kResend{50};

// What a program heard on the slave within a time: bytes, and whether it
// was hung up (end of file, an error, or the terminal's hang-up).
struct Heard {
  std::string bytes;
  bool hung_up = false;
};

Heard Listen(int fd, std::size_t count, milliseconds limit) {
  Heard heard;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (heard.bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5) != 1) continue;
    char buffer[256];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      heard.bytes.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EAGAIN) {
      heard.hung_up = true;
      break;
    }
  }
  return heard;
}

// Writes all of `bytes` as a program with a non-blocking descriptor does:
// a write that would block (a moment while the bridge flushes the slave's
// input, say) is tried again once the slave takes bytes. False when the
// slave refuses them (hung up).
bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  const auto deadline = std::chrono::steady_clock::now() + kGuard;
  while (fd >= 0 && done < bytes.size() && std::chrono::steady_clock::now() < deadline) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) done += static_cast<std::size_t>(n);
    if (n < 0 && errno != EAGAIN) return false;
    if (n < 0) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 5);
    }
  }
  return done == bytes.size();
}

struct TurnCase {
  const char* name;
  int device;  // the device's address 127.s.42.<device>
  // Paced at 1,200 baud in real time (a 10-byte line takes 83 ms); else
  // the device takes bytes at once.
  bool slow;
  // The first program waits for its line's echo before it closes (else it
  // writes and closes at once).
  bool first_waits;
  // The next program writes at once and waits for its echo. Else it only
  // reads: the device (played by the test) sends it a line once its
  // session is up.
  bool next_writes;
  milliseconds reopen_after;
  int rounds;
  // The next program writes while the first one's line may not have been
  // read yet: a hang-up is allowed, said, and loses nothing.
  bool may_hang_up = false;
};

void PrintTo(const TurnCase& c, std::ostream* out) { *out << c.name; }

class PtyTurnsTest : public PtyBridgeTest, public ::testing::WithParamInterface<TurnCase> {
 protected:
  int OpenLink() const { return ::open(Link().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK); }
  // The driver's port sessions so far (connections of the data channel).
  std::size_t Sessions() const { return DataByConnection(*server_).size(); }
};

// One round: the first program's line, the next one's bytes (its own, or
// the device's for it), what each heard, and whether either was hung up.
struct Round {
  std::string line, next_bytes;
  bool next_wrote = false;
  Heard first, next;
};

TEST_P(PtyTurnsTest, TheNextProgramIsServedAndGetsNothingOfTheFirst) {
  const TurnCase& c = GetParam();
  SerialOptions device = PtyPeer(false);
  if (c.first_waits || c.next_writes) device.mode = devsim::channels::DataMode::kLoopback;
  device.paced = c.slow;
  device.supports_clean_buffer = false;
  if (c.slow) WriteProfileStringA("Ports", "COM9:", "1200,n,8,1");
  START_BRIDGE(c.device, true, 1, device);
  devsim::channels::SerialPort& line = *server_->Serial(1);
  CapturedStderr stderr_text;
  auto play = [&](int number) {
    Round round;
    char text[32];
    std::snprintf(text, sizeof text, "A-LINE-%02d\n", number);
    round.line = text;
    std::snprintf(text, sizeof text, "B%02d", number);
    round.next_bytes = text;
    int first = OpenLink();
    round.first.hung_up = !WriteAll(first, round.line);
    if (c.first_waits && !round.first.hung_up) round.first = Listen(first, round.line.size(), kGuard);
    if (first >= 0) ::close(first);
    if (c.reopen_after.count() > 0) std::this_thread::sleep_for(c.reopen_after);
    int next = OpenLink();
    if (c.next_writes) {
      round.next.hung_up = !WriteAll(next, round.next_bytes);
      round.next_wrote = !round.next.hung_up;
      if (round.next_wrote) round.next = Listen(next, round.next_bytes.size(), kGuard);
    } else {
      // Only reads: first nothing; then the device sends it its line once
      // its session (the round's second) is up, again until it came (what
      // comes before the session dropped what the device kept is dropped).
      round.next = Listen(next, std::string::npos, kQuiet);
      const std::size_t sessions = 2 * static_cast<std::size_t>(number + 1);
      const bool up = !round.next.hung_up && WaitUntil([&] { return Sessions() >= sessions; }, kGuard);
      const auto deadline = std::chrono::steady_clock::now() + kGuard;
      while (up && !round.next.hung_up && round.next.bytes.find(round.next_bytes) == std::string::npos &&
             std::chrono::steady_clock::now() < deadline) {
        line.PushPeerData(devsim::channels::Bytes(round.next_bytes.begin(), round.next_bytes.end()));
        Heard more = Listen(next, round.next.bytes.size() + round.next_bytes.size(), kResend);
        round.next.bytes += more.bytes;
        round.next.hung_up = more.hung_up;
      }
    }
    if (next >= 0) ::close(next);
    return round;
  };
  int hung_up = 0, reached = 0, unserved = 0;
  std::vector<Round> rounds;
  for (int number = 0; number < c.rounds; ++number) {
    rounds.push_back(play(number));
    const Round& round = rounds.back();
    hung_up += round.first.hung_up + round.next.hung_up;
    reached += round.next.bytes.find("A-LINE") != std::string::npos;
    unserved += !round.next.hung_up && round.next.bytes.find(round.next_bytes) == std::string::npos;
    if (c.first_waits) unserved += !round.first.hung_up && round.first.bytes != round.line;
  }
  const std::string said = stderr_text.Take();
  if (c.may_hang_up) {
    const bool told = said.find("wrote before that one's last bytes were read") != std::string::npos;
    EXPECT_TRUE(hung_up == 0 || told) << "a hang-up lvdrvd did not explain:\n" << said;
  } else {
    EXPECT_EQ(0, hung_up) << "programs hung up in " << c.rounds << " rounds; lvdrvd said:\n" << said;
  }
  EXPECT_EQ(0, reached) << "next programs got the first one's line";
  EXPECT_EQ(0, unserved) << "programs never got what came for them";
  // Every line reached the device once, in the first program's session;
  // every byte a next program wrote did too (with the first program's
  // when that one was hung up).
  std::string sent;
  for (const std::string& connection : DataByConnection(*server_)) sent += connection;
  for (const Round& round : rounds) {
    if (!round.first.hung_up) {
      EXPECT_EQ(1u, Occurrences(sent, round.line)) << round.line << " reached the device";
    }
    if (round.next_wrote) {
      EXPECT_EQ(1u, Occurrences(sent, round.next_bytes)) << round.next_bytes << " reached the device";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rounds, PtyTurnsTest,
    ::testing::Values(
        TurnCase{"ReaderAtOnce", 50, false, false, false, milliseconds(0), 12},
        TurnCase{"ReaderAfter1ms", 51, false, false, false, milliseconds(1), 12},
        TurnCase{"ReaderAfter5ms", 52, false, false, false, milliseconds(5), 12},
        TurnCase{"ReaderAfter50ms", 53, false, false, false, milliseconds(50), 6},
        TurnCase{"SlowDeviceReaderAtOnce", 54, true, false, false, milliseconds(0), 4},
        TurnCase{"SlowDeviceReaderAfter1ms", 55, true, false, false, milliseconds(1), 4},
        TurnCase{"SlowDeviceReaderAfter5ms", 56, true, false, false, milliseconds(5), 4},
        TurnCase{"SlowDeviceReaderAfter50ms", 57, true, false, false, milliseconds(50), 4},
        TurnCase{"WriterAtOnce", 58, false, true, true, milliseconds(0), 30},
        TurnCase{"WriterAfter1ms", 59, false, true, true, milliseconds(1), 20},
        TurnCase{"WriterAfter5ms", 60, false, true, true, milliseconds(5), 20},
        TurnCase{"SlowDeviceWriterAtOnce", 61, true, true, true, milliseconds(0), 4},
        TurnCase{"SlowDeviceWriterAfter1ms", 62, true, true, true, milliseconds(1), 4},
        TurnCase{"SlowDeviceWriterAfter5ms", 63, true, true, true, milliseconds(5), 4},
        // The first program writes and closes at once: the next one's
        // write may come before the bridge read the line.
        TurnCase{"WriterAtOnceAfterAQuickClose", 64, false, false, true, milliseconds(0), 10, true},
        TurnCase{"WriterAfter5msAfterAQuickClose", 65, false, false, true, milliseconds(5), 10, true},
        TurnCase{"SlowDeviceWriterAtOnceAfterAQuickClose", 66, true, false, true, milliseconds(0), 4, true}),
    [](const ::testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lvdrvtest
