// Ports kept busy by programs that write a byte per write() as fast as
// they can, beside a program that opens another port: the opener is
// served at once, however many bytes the others write; the busy programs
// are served too, and none is hung up when it closes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "devsim/channels/channel_server.h"
#include "lvdrv/ptybridge/bridge.h"
#include "platform/profile/profile.h"
#include "tests/lvdrv/pty_bridge_fixture.h"

namespace lvdrvtest {
namespace {

using devsim::channels::ChannelOptions;
using devsim::channels::ChannelServer;
using devsim::channels::SerialOptions;
using std::chrono::milliseconds;

constexpr int kWriters = 8;
constexpr int kOpener = kWriters + 1;  // its COM number and device port
constexpr int kOpens = 8;
// A healthy open echoes within milliseconds.
constexpr milliseconds kEchoGuard{2000};
constexpr milliseconds kBusyFor{1000};
// Between two opens (the busy programs' writes go on meanwhile).
constexpr milliseconds kPause{300};

std::string LinkOf(int com) { return lvdrv::ptybridge::Bridge::LinkFolder() + "/COM" + std::to_string(com); }

// Programs that each write one byte per write() until `stop`, reading
// back (and dropping) what the device echoes: one thread takes their turns
// one after the other, so that their writes interleave as those of
// programs on several cores do. Counts each one's bytes written and the
// programs hung up.
void WriteByteAtATime(const std::vector<int>& coms, const std::atomic<bool>& stop, std::vector<long>& written,
                      int& hung_up) {
  std::vector<int> fds;
  for (int com : coms) fds.push_back(::open(LinkOf(com).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK));
  written.assign(fds.size(), 0);
  std::vector<bool> gone(fds.size(), false);
  char buffer[4096];
  while (!stop.load()) {
    bool wrote = false;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (gone[i]) continue;
      ssize_t n = ::write(fds[i], "w", 1);
      ssize_t r = ::read(fds[i], buffer, sizeof buffer);
      gone[i] = fds[i] < 0 || (n < 0 && errno != EAGAIN) || r == 0 || (r < 0 && errno != EAGAIN);
      hung_up += gone[i];
      written[i] += n == 1;
      wrote |= n == 1;
    }
    if (!wrote) std::this_thread::sleep_for(milliseconds(1));
  }
  for (int fd : fds) {
    if (fd >= 0) ::close(fd);
  }
}

class PtyBusyPortsTest : public PtyBridgeTest {
 protected:
  // One device whose lines loop back at their baud rate (115,200, in real
  // time: the busy ports' sessions hold writes most of the time), ports
  // 1..9 as COM1..9.
  bool StartPorts() {
    for (int com = 1; com <= kOpener; ++com) {
      WriteProfileStringA("Ports", ("COM" + std::to_string(com) + ":").c_str(), "115200,n,8,1");
    }
    SerialOptions serial;
    serial.paced = false;
    serial.record_commands = false;
    ChannelOptions options{Loopback(43, 1), false, {}, false, serial};
    options.record_events = false;
    server_ = std::make_unique<ChannelServer>(options);
    if (!StartChannels(*server_, skipped_)) return false;
    WriteParameters(0, 0, 1, 1);
    StartDriver();
    for (int com = 1; com <= kOpener; ++com) {
      EXPECT_EQ(STATUS_SUCCESS, AddPort(Loopback(43, 1), static_cast<DWORD>(com), static_cast<DWORD>(com)));
    }
    bridge_ = std::make_unique<lvdrv::ptybridge::Bridge>(*driver_);
    std::string error;
    EXPECT_TRUE(bridge_->Start(error)) << error;
    return true;
  }
};

// Eight programs write a byte at a time on COM1..8; meanwhile a program
// opens COM9 again and again, writes a few bytes and waits for their echo.
// (Each write of the busy programs once queued an event for the bridge's
// watcher; the queue overflowed and the opener was never served.)
TEST_F(PtyBusyPortsTest, AnOpenIsServedWhileOtherPortsWriteAByteAtATime) {
  // The bridge's periods as in use (it looks at every port once a second).
  UseTimeScale("1");
  if (!StartPorts()) GTEST_SKIP() << "devsim: " << skipped_;
  CapturedStderr stderr_text;
  std::atomic<bool> stop{false};
  std::vector<int> coms;
  for (int com = 1; com <= kWriters; ++com) coms.push_back(com);
  std::vector<long> written;
  int hung_up = 0;
  std::thread writers(WriteByteAtATime, std::cref(coms), std::cref(stop), std::ref(written), std::ref(hung_up));
  // The busy programs write for a while (the watcher's queue of events,
  // when it had one for every write, overflowed within a fraction of it).
  std::this_thread::sleep_for(kBusyFor);
  int echoed = 0;
  for (int i = 0; i < kOpens; ++i) {
    if (i > 0) std::this_thread::sleep_for(kPause);
    int fd = ::open(LinkOf(kOpener).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    const std::string bytes = "OPEN-" + std::to_string(i);
    if (fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())) {
      echoed += ReadSome(fd, bytes.size(), kEchoGuard) == bytes;
    }
    if (fd >= 0) ::close(fd);
  }
  stop.store(true);
  writers.join();
  // The busy programs' closes end their sessions; nobody opened after them.
  std::this_thread::sleep_for(milliseconds(300));
  const std::string said = stderr_text.Take();
  // Each busy program's bytes went out the whole time (a second at
  // 115,200 baud carries 11,520).
  for (long count : written) EXPECT_GT(count, 8192) << "the busy programs' bytes did not flow";
  EXPECT_EQ(kOpens, echoed) << "opens served while " << kWriters << " ports were busy";
  EXPECT_EQ(0, hung_up);
  EXPECT_EQ(std::string::npos, said.find("hung up")) << said;
}

}  // namespace
}  // namespace lvdrvtest
