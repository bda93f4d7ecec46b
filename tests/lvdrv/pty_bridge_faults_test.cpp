// The pty bridge's faults: a program opening the link while the previous
// one's close goes on, writes waiting for a reconnect while the device
// keeps sending, SIGTERM whatever a port does, and a directory in the
// way of a link.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "devsim/channels/channel_server.h"
#include "lvdrv/ptybridge/bridge.h"
#include "platform/os/store_paths.h"
#include "platform/profile/profile.h"
#include "platform/time/time_constants.h"
#include "tests/lvdrv/pty_bridge_fixture.h"
#include "tests/lvdrv/scaled_model_clock.h"
#include "tests/lvdrv/scripted_device.h"

namespace lvdrvtest {
namespace {

using devsim::channels::ChannelServer;
using devsim::channels::CommandRecord;
using devsim::channels::DataMode;
using devsim::channels::SerialOptions;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kGuard{10000};

std::size_t Count44(ChannelServer& server) {
  std::size_t n = 0;
  for (const CommandRecord& r : server.Serial(1)->Records()) n += r.frame[0] == 44;
  return n;
}

// Program A writes 2000 bytes at 300 baud and closes; program B opens the
// link while A's close still waits for the device's output queue. B is
// served once that close ends: the port opens again and data flows.
TEST_F(PtyBridgeTest, AProgramOpeningDuringTheLastOnesCloseIsServed) {
  WriteProfileStringA("Ports", "COM9:", "300,n,8,1");
  START_BRIDGE(20, true, 1, PtyPeer(true));
  int a = ::open(Link().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(a, 0);
  ASSERT_TRUE(WaitForRecord([](const CommandRecord& r) { return r.frame[0] == 44; }));
  ASSERT_TRUE(WaitForRecord([](const CommandRecord& r) { return r.after.baud_rate == 300; }));
  const std::string first(2000, 'a');
  ASSERT_EQ(2000, ::write(a, first.data(), first.size()));
  ASSERT_TRUE(WaitUntil([&] { return server_->Serial(1)->OutputQueued() > 0; }));
  ::close(a);
  std::this_thread::sleep_for(milliseconds(20));  // the close is under way: the line takes 1.3 s
  ASSERT_GT(server_->Serial(1)->OutputQueued(), 0u);
  int b = ::open(Link().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(b, 0);
  EXPECT_TRUE(WaitUntil([&] { return Count44(*server_) == 2; })) << "the second program was never served";
  ASSERT_EQ(5, ::write(b, "hello", 5));
  EXPECT_TRUE(server_->Serial(1)->WaitForPeerData(first.size() + 5, kGuard));
  devsim::channels::Bytes line = server_->Serial(1)->TakePeerData();
  EXPECT_EQ(first + "hello", std::string(line.begin(), line.end()));
  server_->Serial(1)->PushPeerData({'w', 'o', 'r', 'l', 'd'});
  EXPECT_EQ("world", ReadSome(b, 5));
  ::close(b);
}

// With recovery on, a write made while the device is away goes out as
// soon as the port is back, also when the device keeps sending meanwhile.
TEST_F(PtyBridgeTest, AWriteWaitingForAReconnectGoesOutWhileTheDeviceKeepsSending) {
  START_BRIDGE(21, true, 1, PtyPeer(false));
  int fd = ::open(Link().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WaitForRecord([](const CommandRecord& r) { return r.frame[0] == 24; }));
  ASSERT_TRUE(DeviceAway(true));
  ASSERT_TRUE(WaitUntil([&] { return !Port(9)->data.Connected(); }));
  ASSERT_EQ(5, ::write(fd, "hello", 5));
  std::this_thread::sleep_for(milliseconds(300));  // away: reconnects are refused
  std::atomic<bool> stop{false};
  std::thread sender([&] {
    while (!stop) {
      server_->Serial(1)->PushPeerData({'.'});
      std::this_thread::sleep_for(milliseconds(5));
    }
  });
  ASSERT_TRUE(DeviceAway(false));
  bool arrived = server_->Serial(1)->WaitForPeerData(5, kGuard);
  stop = true;
  sender.join();
  EXPECT_TRUE(arrived);
  devsim::channels::Bytes line = server_->Serial(1)->TakePeerData();
  EXPECT_EQ("hello", std::string(line.begin(), line.end()));
  ::close(fd);
}

// After a program's last close, the bridge sends what it wrote while the
// device takes it; a device that takes nothing makes it give up after the
// stall time, and the port closes.
TEST_F(PtyBridgeTest, TheDrainAfterTheLastCloseGivesUpOnADeviceThatTakesNothing) {
  // No modelled port: a scripted device that answers commands and never
  // reads its data connection.
  server_ = std::make_unique<ChannelServer>(devsim::channels::ChannelOptions{Loopback(40, 23), false, {}, true});
  if (!StartChannels(*server_, skipped_)) GTEST_SKIP() << "devsim: " << skipped_;
  ScriptedDevice device(*server_, 1);
  device.Start();
  WriteParameters(0, 0, 1, 1);
  StartDriver();
  ASSERT_EQ(STATUS_SUCCESS, AddPort(Loopback(40, 23), 1, 9));
  bridge_ = std::make_unique<lvdrv::ptybridge::Bridge>(*driver_);
  std::string error;
  ASSERT_TRUE(bridge_->Start(error)) << error;
  int fd = ::open(Link().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(device.WaitForCommand(24, 1, kGuard));
  // Write until everything on the way is full: the device's socket
  // buffers, the port and the pty.
  const std::string block(4096, 'z');
  for (auto quiet_since = Clock::now(); Clock::now() - quiet_since < milliseconds(300);) {
    if (::write(fd, block.data(), block.size()) > 0) {
      quiet_since = Clock::now();
    } else {
      std::this_thread::sleep_for(milliseconds(5));
    }
  }
  ::close(fd);
  // The port closes: its command connection ends (the data connection's
  // end waits behind what the device never read).
  EXPECT_TRUE(server_->WaitFor(
      [&](const devsim::channels::ChannelEvent& e) {
        return e.port == device.CommandPort() && (e.kind == devsim::channels::ChannelEventKind::kClosed ||
                                                  e.kind == devsim::channels::ChannelEventKind::kReset);
      },
      kGuard))
      << "the port never closed";
  device.Stop();
}

// A directory standing where a link goes: the bridge says why (once) and
// leaves no half-made link behind.
TEST_F(PtyBridgeTest, ADirectoryInTheWayOfALinkIsReportedAndLeavesNothingBehind) {
  const std::string folder = lvdrv::ptybridge::Bridge::LinkFolder();
  ASSERT_EQ(0, ::mkdir(folder.c_str(), 0700));
  ASSERT_EQ(0, ::mkdir((folder + "/COM9").c_str(), 0700));
  ::testing::internal::CaptureStderr();
  START_BRIDGE(22);
  bridge_->Rescan();
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, said.find("COM9 has no pty: cannot link " + Link() + ": a directory stands there"))
      << said;
  EXPECT_EQ(said.find("COM9 has no pty"), said.rfind("COM9 has no pty")) << "said more than once: " << said;
  struct stat st {};
  EXPECT_NE(0, ::lstat((Link() + ".new").c_str(), &st));
  ASSERT_EQ(0, ::lstat(Link().c_str(), &st));
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// ---- lvdrvd itself on SIGTERM --------------------------------------------------

class LvdrvdStopTest : public DriverFixture {
 protected:
  void TearDown() override {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    if (writer_.joinable()) {
      stop_writing_ = true;
      writer_.join();
    }
    if (fd_ >= 0) ::close(fd_);
    DriverFixture::TearDown();
    server_.reset();
  }

  // Port 1 of the device at `address` as COM9, in the registry; lvdrvd
  // started; the link opened by a program (this test).
  // `real_time`: lvdrvd waits as long as in use, not on the tests' scale.
  bool StartDaemonAndOpen(DWORD address, DWORD open_timeout, bool real_time = false) {
    WriteParameters(1, 1, 1, open_timeout);
    ServerKey key;
    key.ip = address;
    key.port_flag[0] = 1;
    key.comno[0] = 9;
    WriteServer(1, key);
    child_ = ::fork();
    if (child_ == 0) {
      if (real_time) ::setenv("LV_TIME_SCALE", "1", 1);
      ::execl(LVDRVD_PATH, LVDRVD_PATH, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const std::string link = lvdrv::ptybridge::Bridge::LinkFolder() + "/COM9";
    return WaitUntil([&] { return (fd_ = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) >= 0; });
  }

  // SIGTERM; how long lvdrvd took to end (the guard when it did not).
  milliseconds Terminate() {
    const auto start = Clock::now();
    ::kill(child_, SIGTERM);
    int status = 0;
    while (Clock::now() - start < milliseconds(30000)) {
      if (::waitpid(child_, &status, WNOHANG) == child_) {
        child_ = -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        break;
      }
      std::this_thread::sleep_for(milliseconds(5));
    }
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
  }

  pid_t child_ = -1;
  int fd_ = -1;
  std::unique_ptr<ChannelServer> server_;
  std::atomic<bool> stop_writing_{false};
  std::thread writer_;
};

// A program's open towards a device that never answers a connect, with no
// connect limit (OpenTimeOut 0): SIGTERM cancels it.
TEST_F(LvdrvdStopTest, SigtermEndsAPtyOpenTowardsASilentDevice) {
  server_ = std::make_unique<ChannelServer>(devsim::channels::ChannelOptions{Loopback(45, 1), true, {}, false});
  std::string error;
  if (!StartChannels(*server_, error)) GTEST_SKIP() << error;
  ASSERT_TRUE(StartDaemonAndOpen(Loopback(45, 1), 0));
  std::this_thread::sleep_for(milliseconds(300));  // the bridge's open connects
  EXPECT_LT(Terminate(), milliseconds(5000));
}

// A program writing without pause to a 300-baud device whose output
// queue would take minutes to empty, with lvdrvd waiting in real time:
// SIGTERM ends lvdrvd all the same, without waiting for the line.
TEST_F(LvdrvdStopTest, SigtermEndsARunningTransferToASlowDevice) {
  WriteProfileStringA("Ports", "COM9:", "300,n,8,1");
  SerialOptions serial;
  serial.mode = DataMode::kScriptedPeer;
  server_ = std::make_unique<ChannelServer>(
      devsim::channels::ChannelOptions{Loopback(45, 2), false, {}, false, serial});
  std::string error;
  if (!StartChannels(*server_, error)) GTEST_SKIP() << error;
  ASSERT_TRUE(StartDaemonAndOpen(Loopback(45, 2), 0, true));
  ASSERT_TRUE(server_->Serial(1)->WaitForRecord([](const CommandRecord& r) { return r.after.baud_rate == 300; },
                                                kGuard));
  writer_ = std::thread([this] {
    const std::string block(4096, 'x');
    while (!stop_writing_) {
      if (::write(fd_, block.data(), block.size()) < 0 && errno != EAGAIN) return;
      std::this_thread::sleep_for(milliseconds(1));
    }
  });
  ASSERT_TRUE(WaitUntil([&] { return server_->Serial(1)->OutputQueued() > 2000; }));
  EXPECT_LT(Terminate(), milliseconds(5000));
}

}  // namespace
}  // namespace lvdrvtest
