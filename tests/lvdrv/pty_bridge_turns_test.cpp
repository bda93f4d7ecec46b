// Programs taking turns on a pty port: one writes a line and closes, the
// next opens the port at once (or 1, 5, 50 ms later) and only reads, or
// writes at once. The next one is served by a session of its own, never
// hung up, and nothing of the first one's session reaches it; every byte
// reaches the device once. Rounds follow each other without a pause (the
// next round's first program opens as the last one closes), on a device
// that answers at once and on a slow one.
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
// How long a program that only reads listens before it writes a byte of
// its own: longer than the earlier session's end on either device.
constexpr milliseconds kQuiet{150};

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

struct TurnCase {
  const char* name;
  int device;  // the device's address 127.s.42.<device>
  // Paced at 1,200 baud in real time (a 10-byte line takes 83 ms); else
  // the device loops bytes back at once.
  bool slow;
  bool first_waits;  // the first program reads its echo before it closes
  milliseconds reopen_after;
  bool next_writes;  // the next program writes at once; else it only reads first
  int rounds;
};

void PrintTo(const TurnCase& c, std::ostream* out) { *out << c.name; }

class PtyTurnsTest : public PtyBridgeTest, public ::testing::WithParamInterface<TurnCase> {
 protected:
  int OpenLink() const { return ::open(Link().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK); }
};

// One round: the first program's line, the next one's own bytes, what the
// next one heard, and whether either was hung up.
struct Round {
  std::string line, own;
  Heard first, next;
};

TEST_P(PtyTurnsTest, TheNextProgramIsServedAndGetsNothingOfTheFirst) {
  const TurnCase& c = GetParam();
  SerialOptions device;
  device.paced = c.slow;
  device.supports_clean_buffer = false;
  if (c.slow) WriteProfileStringA("Ports", "COM9:", "1200,n,8,1");
  START_BRIDGE(c.device, true, 1, device);
  CapturedStderr stderr_text;
  auto play = [&](int number) {
    Round round;
    char text[32];
    std::snprintf(text, sizeof text, "A-LINE-%02d\n", number);
    round.line = text;
    std::snprintf(text, sizeof text, "B%02d", number);
    round.own = text;
    int first = OpenLink();
    round.first.hung_up = ::write(first, round.line.data(), round.line.size()) != static_cast<ssize_t>(round.line.size());
    if (c.first_waits && !round.first.hung_up) round.first = Listen(first, round.line.size(), kGuard);
    if (first >= 0) ::close(first);
    if (c.reopen_after.count() > 0) std::this_thread::sleep_for(c.reopen_after);
    int next = OpenLink();
    if (!c.next_writes) round.next = Listen(next, std::string::npos, kQuiet);
    if (!round.next.hung_up) {
      round.next.hung_up = ::write(next, round.own.data(), round.own.size()) != static_cast<ssize_t>(round.own.size());
    }
    if (!round.next.hung_up) {
      Heard echo = Listen(next, round.next.bytes.size() + round.own.size(), kGuard);
      round.next.bytes += echo.bytes;
      round.next.hung_up = echo.hung_up;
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
    unserved += !round.next.hung_up && round.next.bytes.find(round.own) == std::string::npos;
    if (c.first_waits) unserved += !round.first.hung_up && round.first.bytes != round.line;
  }
  const std::string said = stderr_text.Take();
  EXPECT_EQ(0, hung_up) << "programs hung up in " << c.rounds << " rounds; lvdrvd said:\n" << said;
  EXPECT_EQ(0, reached) << "next programs got the first one's line";
  EXPECT_EQ(0, unserved) << "programs never got their echo";
  std::string sent;
  EXPECT_TRUE(WaitUntil(
      [&] {
        sent.clear();
        for (const std::string& connection : DataByConnection(*server_)) sent += connection;
        return Occurrences(sent, rounds.back().own) > 0;
      },
      kGuard));
  for (const Round& round : rounds) {
    if (!round.first.hung_up) {
      EXPECT_EQ(1u, Occurrences(sent, round.line)) << round.line << " reached the device";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rounds, PtyTurnsTest,
    ::testing::Values(
        TurnCase{"ReaderAtOnce", 50, false, false, milliseconds(0), false, 12},
        TurnCase{"ReaderAfter1ms", 51, false, false, milliseconds(1), false, 12},
        TurnCase{"ReaderAfter5ms", 52, false, false, milliseconds(5), false, 12},
        TurnCase{"ReaderAfter50ms", 53, false, false, milliseconds(50), false, 6},
        TurnCase{"SlowDeviceReaderAtOnce", 54, true, false, milliseconds(0), false, 4},
        TurnCase{"SlowDeviceReaderAfter1ms", 55, true, false, milliseconds(1), false, 4},
        TurnCase{"SlowDeviceReaderAfter5ms", 56, true, false, milliseconds(5), false, 4},
        TurnCase{"SlowDeviceReaderAfter50ms", 57, true, false, milliseconds(50), false, 4},
        TurnCase{"WriterAtOnce", 58, false, true, milliseconds(0), true, 30},
        TurnCase{"WriterAfter1ms", 59, false, true, milliseconds(1), true, 20},
        TurnCase{"WriterAfter5ms", 60, false, true, milliseconds(5), true, 20},
        TurnCase{"SlowDeviceWriterAtOnce", 61, true, true, milliseconds(0), true, 4},
        TurnCase{"SlowDeviceWriterAfter1ms", 62, true, true, milliseconds(1), true, 4},
        TurnCase{"SlowDeviceWriterAfter5ms", 63, true, true, milliseconds(5), true, 4}),
    [](const ::testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lvdrvtest
