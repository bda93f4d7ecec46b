// lvdrvd as its own process with the ports of the registry: every one of
// 256 ports linked under the usual open-file limit, no link of a crashed
// run left behind, and SIGHUP ending it as SIGTERM does.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "devsim/channels/channel_server.h"
#include "lvdrv/ptybridge/bridge.h"
#include "tests/lvdrv/driver_fixture.h"
#include "tests/lvdrv/process_figures.h"

namespace lvdrvtest {
namespace {

using devsim::channels::ChannelServer;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;


std::string LinkOf(int com) { return lvdrv::ptybridge::Bridge::LinkFolder() + "/COM" + std::to_string(com); }

bool Linked(int com) {
  struct stat st {};
  return ::lstat(LinkOf(com).c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(LinkOf(com).c_str(), &st) == 0;
}

bool LinkThere(int com) {
  struct stat st {};
  return ::lstat(LinkOf(com).c_str(), &st) == 0;
}

class LvdrvdPortsTest : public DriverFixture {
 protected:
  void TearDown() override {
    Kill();
    DriverFixture::TearDown();
  }

  // Servers 1..count, each with its 16 ports mapped as COM 16(j-1)+p
  // (COM256 stored as 0), at 127.s.46.j.
  void MapPorts(int servers) {
    WriteParameters(static_cast<DWORD>(servers), static_cast<DWORD>(16 * servers), 1, 1);
    for (int j = 1; j <= servers; ++j) {
      ServerKey key;
      key.ip = Loopback(46, j);
      for (int p = 0; p < 16; ++p) {
        key.port_flag[static_cast<std::size_t>(p)] = 1;
        key.comno[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>((16 * (j - 1) + p + 1) % 256);
      }
      WriteServer(j, key);
    }
  }

  // lvdrvd with its open-file soft limit at `soft_files` (0: as it is);
  // `real_time`: it waits as long as in use, not on the tests' scale.
  void Start(rlim_t soft_files = 0, bool real_time = false) {
    child_ = ::fork();
    if (child_ == 0) {
      if (real_time) ::setenv("LV_TIME_SCALE", "1", 1);
      rlimit limit{};
      if (soft_files != 0 && ::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = std::min(soft_files, limit.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &limit);
      }
      ::execl(LVDRVD_PATH, LVDRVD_PATH, static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }

  // Sends the signal; true when lvdrvd ended on its own with exit code 0.
  bool EndsCleanlyOn(int signal) {
    ::kill(child_, signal);
    int status = 0;
    bool ended = WaitUntil([&] { return ::waitpid(child_, &status, WNOHANG) == child_; });
    if (!ended) return false;
    child_ = -1;
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  void Kill() {
    if (child_ <= 0) return;
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
    child_ = -1;
  }

  pid_t child_ = -1;
};

// 256 mapped ports, lvdrvd started under an open-file soft limit of 1,024
// (the usual one): every port gets its link, the daemon holds two inotify
// instances whatever the number of ports (the bridge's events and its
// bell), and a program talks through the last port. (The bridge once
// took an inotify instance, a thread and four descriptors per port: it ran
// out of descriptors here, long before its user's inotify instances.)
TEST_F(LvdrvdPortsTest, All256PortsAreLinkedUnderTheUsualFileLimitAndTheLastCarriesBytes) {
  devsim::channels::SerialOptions serial;
  serial.paced = false;
  ChannelServer last({Loopback(46, 16), false, {}, false, serial});
  std::string error;
  if (!StartChannels(last, error)) GTEST_SKIP() << error;
  MapPorts(16);
  Start(1024);
  int linked = 0;
  EXPECT_TRUE(WaitUntil([&] {
    linked = 0;
    for (int com = 1; com <= 256; ++com) linked += Linked(com);
    return linked == 256;
  })) << linked << " of 256 ports linked";
  EXPECT_EQ(2, ReadProcessFigures(child_).inotify_instances);
  int fd = ::open(LinkOf(256).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  const std::string out = "through COM256";
  ASSERT_EQ(static_cast<ssize_t>(out.size()), ::write(fd, out.data(), out.size()));
  std::string in;
  WaitUntil([&] {
    char buffer[64];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) in.append(buffer, static_cast<std::size_t>(n));
    return in.size() >= out.size();
  });
  EXPECT_EQ(out, in);
  ::close(fd);
  EXPECT_TRUE(EndsCleanlyOn(SIGTERM));
}

// After a crash (SIGKILL) the links stay; lvdrvd started again with a
// store that no longer maps those ports removes them before it makes its
// own, so that none names a pty number another program's terminal gets.
TEST_F(LvdrvdPortsTest, LinksOfACrashedRunAreGoneAfterTheRestart) {
  MapPorts(1);
  Start();
  ASSERT_TRUE(WaitUntil([] { return Linked(1) && Linked(16); }));
  Kill();
  ASSERT_TRUE(LinkThere(1));
  // The store now maps other ports: server 2's, COM17..32.
  WriteParameters(2, 16, 1, 1);
  ServerKey none;
  none.ip = Loopback(46, 1);
  WriteServer(1, none);
  ServerKey other;
  other.ip = Loopback(46, 2);
  for (int p = 0; p < 16; ++p) {
    other.port_flag[static_cast<std::size_t>(p)] = 1;
    other.comno[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(17 + p);
  }
  WriteServer(2, other);
  Start();
  ASSERT_TRUE(WaitUntil([] { return Linked(17) && Linked(32); }));
  for (int com = 1; com <= 16; ++com) EXPECT_FALSE(LinkThere(com)) << "COM" << com << " was left";
  EXPECT_TRUE(EndsCleanlyOn(SIGTERM));
}

// A program writes while the device is away and closes the port at once:
// the bridge keeps what it wrote through the close and sends it once the
// device is back within the drain's stall time (5 s), rather than dropping
// it at the first failed write. Real time: the reconnect takes a second.
TEST_F(LvdrvdPortsTest, BytesWrittenJustBeforeTheLastCloseDuringAnOutageGoOutOnceTheDeviceIsBack) {
  devsim::channels::SerialOptions serial;
  serial.mode = devsim::channels::DataMode::kScriptedPeer;
  serial.paced = false;
  ChannelServer device({Loopback(46, 1), false, {}, false, serial});
  std::string error;
  if (!StartChannels(device, error)) GTEST_SKIP() << error;
  MapPorts(1);
  Start(0, true);
  ASSERT_TRUE(WaitUntil([] { return Linked(1); }));
  int fd = ::open(LinkOf(1).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(device.Serial(1)->WaitForCommand(24, kHangGuard));
  const std::uint16_t command = devsim::channels::kFirstCommandPort, data = devsim::channels::kFirstDataPort;
  ASSERT_TRUE(device.Refuse(command, true));
  ASSERT_TRUE(device.Refuse(data, true));
  device.Drop({command, data}, true);
  std::this_thread::sleep_for(milliseconds(300));  // lvdrvd has seen the loss
  const std::string text = "written just before the close";
  ASSERT_EQ(static_cast<ssize_t>(text.size()), ::write(fd, text.data(), text.size()));
  ::close(fd);
  std::this_thread::sleep_for(milliseconds(300));  // the last close's drain finds the device away
  ASSERT_TRUE(device.Refuse(command, false));
  ASSERT_TRUE(device.Refuse(data, false));
  EXPECT_TRUE(device.Serial(1)->WaitForPeerData(text.size(), kHangGuard)) << "the bytes were dropped";
  devsim::channels::Bytes got = device.Serial(1)->TakePeerData();
  EXPECT_EQ(text, std::string(got.begin(), got.end()));
  EXPECT_TRUE(EndsCleanlyOn(SIGTERM));
}

// SIGHUP (the terminal lvdrvd ran in went away) unloads the driver as
// SIGTERM does: exit code 0, the links removed.
TEST_F(LvdrvdPortsTest, SighupUnloadsAndRemovesTheLinks) {
  MapPorts(1);
  Start();
  ASSERT_TRUE(WaitUntil([] { return Linked(1) && Linked(16); }));
  EXPECT_TRUE(EndsCleanlyOn(SIGHUP));
  for (int com = 1; com <= 16; ++com) EXPECT_FALSE(LinkThere(com)) << "COM" << com << " was left";
}

}  // namespace
}  // namespace lvdrvtest
