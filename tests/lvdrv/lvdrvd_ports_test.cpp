// lvdrvd as its own process with the ports of the registry: every one of
// 256 ports linked under the usual open-file limit, as many as fit under a
// hard limit of 1,024 with the rest named, no link of a crashed run left
// behind, a second lvdrvd leaving the first one's alone, and SIGHUP ending
// it as SIGTERM does.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "devsim/channels/channel_server.h"
#include "lvdrv/ptybridge/bridge.h"
#include "platform/time/time_constants.h"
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

std::string FileText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The COM numbers linked now.
std::vector<int> LinkedPorts() {
  std::vector<int> linked;
  for (int com = 1; com <= 256; ++com) {
    if (Linked(com)) linked.push_back(com);
  }
  return linked;
}

// Bytes written and read back through the port's link, as a program would.
bool CarriesBytes(int com, const std::string& out) {
  int fd = ::open(LinkOf(com).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  bool written = ::write(fd, out.data(), out.size()) == static_cast<ssize_t>(out.size());
  std::string in;
  WaitUntil([&] {
    char buffer[64];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) in.append(buffer, static_cast<std::size_t>(n));
    return in.size() >= out.size();
  });
  ::close(fd);
  return written && in == out;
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

  // lvdrvd with its open-file soft limit at `soft_files` (0: as it is),
  // with `hard_too` the hard limit as well, as a service's often is;
  // `real_time`: it waits as long as in use, not on the tests' scale. Its
  // standard error goes to StderrPath().
  void Start(rlim_t soft_files = 0, bool real_time = false, bool hard_too = false) {
    child_ = StartLvdrvd(soft_files, real_time, hard_too);
  }

  pid_t StartLvdrvd(rlim_t soft_files = 0, bool real_time = false, bool hard_too = false) {
    const std::string stderr_path = StderrPath();
    pid_t child = ::fork();
    if (child == 0) {
      if (real_time) ::setenv("LV_TIME_SCALE", "1", 1);
      rlimit limit{};
      if (soft_files != 0 && ::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = std::min(soft_files, limit.rlim_max);
        if (hard_too) limit.rlim_max = limit.rlim_cur;
        ::setrlimit(RLIMIT_NOFILE, &limit);
      }
      int err = ::open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
      if (err >= 0) ::dup2(err, 2);
      ::execl(LVDRVD_PATH, LVDRVD_PATH, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return child;
  }

  // Server j of MapPorts as an echoing device; null when it cannot listen
  // (skipped_ says why).
  std::unique_ptr<ChannelServer> EchoingDevice(int j) {
    devsim::channels::SerialOptions serial;
    serial.paced = false;
    auto device =
        std::make_unique<ChannelServer>(devsim::channels::ChannelOptions{Loopback(46, j), false, {}, false, serial});
    if (!StartChannels(*device, skipped_)) return nullptr;
    return device;
  }

  // Adds the COM number's port as MapPorts maps it.
  NTSTATUS AddMapped(int com) {
    return AddPort(Loopback(46, (com - 1) / 16 + 1), static_cast<DWORD>((com - 1) % 16 + 1),
                   static_cast<DWORD>(com % 256));
  }

  std::string StderrPath() const { return store_.rundir() + "/lvdrvd.err"; }
  std::string Stderr() const { return FileText(StderrPath()); }
  std::string Events() const { return FileText(store_.rundir() + "/lvdrv-events.log"); }
  // lvdrvd has made its ports and serves.
  bool Serving() const {
    return WaitUntil([&] { return Stderr().find("lvdrvd: serving on") != std::string::npos; });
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
  std::string skipped_;
};

// 256 mapped ports, lvdrvd started under an open-file soft limit of 1,024
// (the usual one): every port gets its link, the daemon holds one inotify
// instance whatever the number of ports (the bridge's), and a program
// talks through the last port. (The bridge once
// took an inotify instance, a thread and four descriptors per port: it ran
// out of descriptors here, long before its user's inotify instances.)
TEST_F(LvdrvdPortsTest, All256PortsAreLinkedUnderTheUsualFileLimitAndTheLastCarriesBytes) {
  auto last = EchoingDevice(16);
  if (!last) GTEST_SKIP() << skipped_;
  MapPorts(16);
  Start(1024);
  int linked = 0;
  EXPECT_TRUE(WaitUntil([&] {
    linked = 0;
    for (int com = 1; com <= 256; ++com) linked += Linked(com);
    return linked == 256;
  })) << linked << " of 256 ports linked";
  EXPECT_EQ(1, ReadProcessFigures(child_).inotify_instances);
  EXPECT_TRUE(CarriesBytes(256, "through COM256"));
  EXPECT_TRUE(EndsCleanlyOn(SIGTERM)) << Stderr();
}

// 256 mapped ports and an open-file limit of 1,024, soft and hard, as a
// service's often is: lvdrvd cannot raise it, and a port with its pty
// takes five descriptors. The ports are made with their ptys while room
// stays for the store and for ports to be open; every port left out is
// named once on standard error and in the event log. The last port made
// carries bytes. A removal through the control device writes the store
// and frees what the port held at once, so a port left out can be added
// in its place; the next add is refused whole, holding no descriptor.
TEST_F(LvdrvdPortsTest, UnderAHardFileLimitThePortsThatFitAreServedAndTheRestNamedOnce) {
  auto last = EchoingDevice(16);
  if (!last) GTEST_SKIP() << skipped_;
  MapPorts(16);
  Start(1024, false, true);
  ASSERT_TRUE(Serving()) << Stderr();
  const std::vector<int> linked = LinkedPorts();
  EXPECT_GE(linked.size(), 180u);
  const std::string said = Stderr(), events = Events();
  std::vector<int> left_out;
  for (int com = 1; com <= 256; ++com) {
    const bool served = std::find(linked.begin(), linked.end(), com) != linked.end();
    if (!served) left_out.push_back(com);
    const std::string name = "COM" + std::to_string(com);
    EXPECT_EQ(served ? 0u : 1u, Occurrences(said, "lvdrvd: " + name + " is not served")) << name;
    EXPECT_EQ(served ? 0u : 1u, Occurrences(events, "0xE0070005 " + name + ":")) << name;
  }
  EXPECT_EQ(0u, Occurrences(said, "Too many open files")) << said;
  EXPECT_EQ(0u, Occurrences(said, "no pty bridge")) << said;
  ASSERT_TRUE(Linked(256));
  const int idle_fds = ReadProcessFigures(child_).fds;
  EXPECT_TRUE(CarriesBytes(256, "through COM256"));
  // The port's session ends a moment after the program's close, and only
  // then are its connections' descriptors free again.
  ASSERT_TRUE(WaitUntil([&] { return ReadProcessFigures(child_).fds <= idle_fds; })) << "COM256 kept its session";
  ASSERT_GE(left_out.size(), 2u);

  const int removed = linked.front();
  ASSERT_EQ(STATUS_SUCCESS, RemovePort(static_cast<DWORD>(removed)));
  EXPECT_EQ(0u, SerialComm().count("LVdrv" + std::to_string(removed)));
  EXPECT_FALSE(LinkThere(removed));
  const int added = left_out.back();
  ASSERT_EQ(STATUS_SUCCESS, AddMapped(added));
  EXPECT_TRUE(Linked(added));
  EXPECT_EQ("COM" + std::to_string(added), SerialComm()["LVdrv" + std::to_string(added)]);

  const int refused = left_out[left_out.size() - 2];
  // The removed port's pty keeps its number for a moment (one descriptor):
  // counted once the count has settled.
  int fds = ReadProcessFigures(child_).FdsButSockets();
  for (int looks = 0; looks < 50; ++looks) {
    std::this_thread::sleep_for(3 * lv::timing::Scaled(lv::timing::kDrvPtyNumberHold));
    const int now = ReadProcessFigures(child_).FdsButSockets();
    if (now == fds) break;
    fds = now;
  }
  EXPECT_EQ(STATUS_TOO_MANY_OPENED_FILES, AddMapped(refused));
  EXPECT_EQ(fds, ReadProcessFigures(child_).FdsButSockets());
  EXPECT_FALSE(LinkThere(refused));
  EXPECT_EQ(0u, SerialComm().count("LVdrv" + std::to_string(refused)));
  EXPECT_EQ(2u, Occurrences(Stderr(), "lvdrvd: COM" + std::to_string(refused) + " is not served"));
  EXPECT_TRUE(EndsCleanlyOn(SIGTERM)) << Stderr();
}

// Under the same limit programs open every port at once, far more than
// descriptors are left for: the ports beyond hang up (each with a fresh pty
// in place at once), and neither the sessions nor the hang-ups take what
// the store needs, so it stays writable all the while (a port removed
// meanwhile leaves the device map) and lvdrvd never runs out.
TEST_F(LvdrvdPortsTest, PortsOpenedBeyondTheFileLimitHangUpAndTheStoreStaysWritable) {
  std::vector<std::unique_ptr<ChannelServer>> devices;
  for (int j = 14; j <= 16; ++j) {
    devices.push_back(EchoingDevice(j));
    if (!devices.back()) GTEST_SKIP() << skipped_;
  }
  MapPorts(16);
  Start(1024, false, true);
  ASSERT_TRUE(Serving()) << Stderr();
  std::vector<int> programs;
  for (int com : LinkedPorts()) {
    int fd = ::open(LinkOf(com).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0) << "COM" << com;
    programs.push_back(fd);
  }
  int served = 0, hung_up = 0;
  for (int fd : programs) {
    if (::write(fd, "x", 1) != 1) {  // hung up already
      ++hung_up;
      continue;
    }
    bool done = WaitUntil([&] {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 0) != 1) return false;
      char byte = 0;
      if ((p.revents & POLLIN) != 0 && ::read(fd, &byte, 1) == 1 && byte == 'x') {
        ++served;
      } else {
        ++hung_up;
      }
      return true;
    });
    EXPECT_TRUE(done) << "neither served nor hung up";
  }
  EXPECT_GT(served, 0) << Stderr();
  EXPECT_GT(hung_up, 0) << "every port opened: the limit was not reached";
  EXPECT_EQ(0u, Occurrences(Stderr(), "Too many open files")) << Stderr();
  // What the store needs at once stays free: its lock, the file read or
  // its replacement, the folder, the event log.
  EXPECT_LE(ReadProcessFigures(child_).fds, 1024 - 4);
  const std::vector<int> linked = LinkedPorts();
  ASSERT_FALSE(linked.empty());
  const int removed = linked.front();
  EXPECT_EQ(STATUS_SUCCESS, RemovePort(static_cast<DWORD>(removed)));
  EXPECT_EQ(0u, SerialComm().count("LVdrv" + std::to_string(removed))) << "the store was not written";
  EXPECT_EQ(1u, Occurrences(Events(), "0x60070012 COM" + std::to_string(removed) + ":"));
  for (int fd : programs) ::close(fd);
  EXPECT_TRUE(EndsCleanlyOn(SIGTERM)) << Stderr();
}

// A second lvdrvd started while one serves ends at once, leaving the
// first one's links and device-map values alone.
TEST_F(LvdrvdPortsTest, ASecondLvdrvdLeavesTheFirstOnesPortsAlone) {
  MapPorts(1);
  Start();
  ASSERT_TRUE(Serving());
  ASSERT_TRUE(Linked(1) && Linked(16));
  ASSERT_EQ(16u, SerialComm().size());
  pid_t second = StartLvdrvd();
  int status = 0;
  ASSERT_TRUE(WaitUntil([&] { return ::waitpid(second, &status, WNOHANG) == second; }));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_NE(std::string::npos, Stderr().find("another lvdrvd already serves"));
  for (int com = 1; com <= 16; ++com) EXPECT_TRUE(Linked(com)) << "COM" << com;
  EXPECT_EQ(16u, SerialComm().size());
  EXPECT_TRUE(EndsCleanlyOn(SIGTERM)) << Stderr();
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
  EXPECT_TRUE(EndsCleanlyOn(SIGTERM)) << Stderr();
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
  EXPECT_TRUE(EndsCleanlyOn(SIGTERM)) << Stderr();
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
