// Open ports under the open-file limit. Ports are made with room kept for
// the sessions of 16 ports open at once; a session's descriptors (its two
// connections and the pty bridge session's own) are promised when it opens
// and count once, as promised until made and as open from then on, so that
// 16 programs opening ports at the same moment are all served, and a port
// removed while another is open makes room for the next add. The device
// servers run in a child process, so that only the driver's own
// descriptors count here.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "lvdrv/config/port_files.h"
#include "lvdrv/kernel/open_files.h"
#include "lvdrv/ptybridge/bridge.h"
#include "lvdrv/ptybridge/port_handle.h"
#include "lvdrv/serial/serial_ioctl.h"
#include "tests/lvdrv/device_process.h"
#include "tests/lvdrv/driver_fixture.h"
#include "tests/lvdrv/scoped_file_limit.h"

namespace lvdrvtest {
namespace {

// How a program's open of a port's link ended.
enum Outcome : char { kServed = 's', kHungUp = 'h', kNoEcho = 't' };

// Programs in child processes of their own, one per link, each waiting at
// a gate: released together, each opens its link, writes a line, reads its
// echo and says how that went; it holds the port until told to end. The
// pipes stay open in this process until the end, so that its descriptor
// count does not change while the programs run. The children use only
// calls that are safe after a fork from a process with threads.
class Programs {
 public:
  explicit Programs(const std::vector<std::string>& links) {
    if (::pipe(gate_) != 0 || ::pipe(said_) != 0 || ::pipe(end_) != 0) return;
    for (std::size_t i = 0; i < links.size(); ++i) {
      const pid_t child = ::fork();
      if (child == 0) Run(static_cast<char>(i), links[i].c_str());
      if (child > 0) children_.push_back(child);
    }
  }

  ~Programs() {
    if (!released_) TellEach(gate_[1]);
    TellEach(end_[1]);
    for (pid_t child : children_) ::waitpid(child, nullptr, 0);
    for (int fd : {gate_[0], gate_[1], said_[0], said_[1], end_[0], end_[1]}) {
      if (fd >= 0) ::close(fd);
    }
  }
  Programs(const Programs&) = delete;
  Programs& operator=(const Programs&) = delete;

  bool Ready() const { return children_.size() > 0 && end_[1] >= 0; }

  // Releases every program at once; the outcome of each, in link order
  // (kNoEcho also for one that never said).
  std::vector<Outcome> ReleaseAndWait() {
    TellEach(gate_[1]);
    released_ = true;
    std::vector<Outcome> outcomes(children_.size(), kNoEcho);
    for (std::size_t heard = 0; heard < children_.size(); ++heard) {
      pollfd p{said_[0], POLLIN, 0};
      char word[2];
      if (::poll(&p, 1, static_cast<int>(kHangGuard.count())) != 1 || ::read(said_[0], word, 2) != 2) break;
      outcomes[static_cast<std::size_t>(word[0])] = static_cast<Outcome>(word[1]);
    }
    return outcomes;
  }

 private:
  // A byte for each program on `fd`.
  void TellEach(int fd) const {
    const std::string bytes(children_.size(), 'x');
    [[maybe_unused]] auto n = ::write(fd, bytes.data(), bytes.size());
  }

  // The program keeps its three pipe ends, as 0, 1 and 2, and nothing else
  // of this process: a pty master it kept would keep its slave from being
  // hung up.
  [[noreturn]] void Run(char index, const char* link) {
    if (::dup2(gate_[0], 0) != 0 || ::dup2(said_[1], 1) != 1 || ::dup2(end_[0], 2) != 2) ::_exit(1);
    ::syscall(SYS_close_range, 3u, ~0u, 0u);
    char byte = 0;
    if (::read(0, &byte, 1) != 1) ::_exit(1);
    char word[2] = {index, Talk(link)};
    [[maybe_unused]] auto n = ::write(1, word, 2);
    [[maybe_unused]] auto m = ::read(2, &byte, 1);
    ::_exit(0);
  }

  static long NowMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000 + now.tv_nsec / 1000000;
  }

  // Opens the link, writes a line and reads it back from the echoing device.
  static Outcome Talk(const char* link) {
    const int fd = ::open(link, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return kHungUp;
    static const char kLine[] = "one line to the device and back\n";
    const std::size_t size = sizeof kLine - 1;
    if (::write(fd, kLine, size) != static_cast<ssize_t>(size)) return kHungUp;
    char got[sizeof kLine] = {};
    std::size_t have = 0;
    for (const long end = NowMs() + kHangGuard.count(); have < size && NowMs() < end;) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) != 1) continue;
      const ssize_t n = ::read(fd, got + have, size - have);
      if (n <= 0) return kHungUp;  // end of file, or EIO
      have += static_cast<std::size_t>(n);
    }
    if (have < size) return kNoEcho;
    for (std::size_t i = 0; i < size; ++i) {
      if (got[i] != kLine[i]) return kNoEcho;
    }
    return kServed;  // the port stays open until the end
  }

  int gate_[2] = {-1, -1};
  int said_[2] = {-1, -1};
  int end_[2] = {-1, -1};
  std::vector<pid_t> children_;
  bool released_ = false;
};

class OpenPortFilesTest : public DriverFixture {
 protected:
  void TearDown() override {
    if (bridge_) bridge_->Stop();
    bridge_.reset();
    DriverFixture::TearDown();
    devices_.Stop();
  }

  // The echoing device servers at 127.s.48.j in a child process; the
  // driver; with `bridge` the pty bridge too.
  bool Start(int devices, bool bridge) {
    std::vector<DWORD> addresses;
    for (int j = 1; j <= devices; ++j) addresses.push_back(Loopback(48, j));
    if (!devices_.Start(addresses, skipped_)) return false;
    WriteParameters(0, 0, 1, 1);
    StartDriver();
    if (bridge) {
      bridge_ = std::make_unique<lvdrv::ptybridge::Bridge>(*driver_);
      std::string error;
      EXPECT_TRUE(bridge_->Start(error)) << error;
    }
    return true;
  }

  // COMn as port (n - 1) % 16 + 1 of device (n - 1) / 16 + 1.
  NTSTATUS AddMapped(int com) {
    return AddPort(Loopback(48, (com - 1) / 16 + 1), static_cast<DWORD>((com - 1) % 16 + 1),
                   static_cast<DWORD>(com));
  }

  // What the driver keeps free beside its ports: the store's share, that
  // of programs on the socket not connected now, and the sessions of 16
  // ports open at once.
  long KeptBesideThePorts() {
    const long clients = std::min<long>(driver_->front_end_clients.load(), lvdrv::kClientFiles);
    return lvdrv::kStoreFiles + lvdrv::kClientFiles - clients + lvdrv::kOpenPortsKept * lvdrv::kOpenPortFiles;
  }

  DeviceProcess devices_;
  std::unique_ptr<lvdrv::ptybridge::Bridge> bridge_;
  std::string skipped_;
};

#define START_PORTS(...)                                             \
  do {                                                               \
    if (!Start(__VA_ARGS__)) GTEST_SKIP() << "devsim: " << skipped_; \
  } while (0)

// 17 ports with their ptys, and an open-file limit that leaves exactly
// what the driver keeps beside its ports when it makes them. 17 programs
// open a port each at the same moment: 16 are served, and only one, beyond
// the 16 promised, hangs up. (Each open's connections and the bridge
// session's descriptors once counted both as open and as still promised,
// and 4 or 5 of 16 programs were hung up.)
TEST_F(OpenPortFilesTest, SixteenProgramsOpeningPortsAtTheSameMomentAtTheLimitAreAllServed) {
  START_PORTS(2, true);
  std::vector<std::string> links;
  for (int com = 1; com <= 17; ++com) {
    ASSERT_EQ(STATUS_SUCCESS, AddMapped(com)) << "COM" << com;
    links.push_back(lvdrv::ptybridge::Bridge::LinkFolder() + "/COM" + std::to_string(com));
  }
  Programs programs(links);
  ASSERT_TRUE(programs.Ready());
  const ScopedFileLimit limit(lvdrv::kernel::OpenFileCount() + KeptBesideThePorts());
  ASSERT_TRUE(limit.Set());
  const std::vector<Outcome> outcomes = programs.ReleaseAndWait();
  EXPECT_EQ(16, std::count(outcomes.begin(), outcomes.end(), kServed));
  EXPECT_EQ(1, std::count(outcomes.begin(), outcomes.end(), kHungUp));
  EXPECT_EQ(0, std::count(outcomes.begin(), outcomes.end(), kNoEcho)) << "a program was neither served nor hung up";
}

// Ports made while room stays, then one held open: a port removed through
// the control device makes room for the next add at once, again and
// again, while the held session keeps its descriptors. (The room kept for
// 16 open sessions was once kept on top of what open sessions held: the
// add after the removal was refused.) The port the limit left out is still
// refused whole.
TEST_F(OpenPortFilesTest, APortRemovedWhileAnotherIsOpenMakesRoomForTheNextAdd) {
  START_PORTS(1, false);
  ASSERT_EQ(STATUS_SUCCESS, AddMapped(1));
  const ScopedFileLimit limit(lvdrv::kernel::OpenFileCount() + KeptBesideThePorts() + 3 * lvdrv::kPortFiles + 2);
  ASSERT_TRUE(limit.Set());
  int refused = 0;
  for (int com = 2; com <= 16 && refused == 0; ++com) {
    const NTSTATUS status = AddMapped(com);
    if (status == STATUS_TOO_MANY_OPENED_FILES) refused = com;
    ASSERT_TRUE(status == STATUS_SUCCESS || refused != 0) << std::hex << status;
  }
  ASSERT_GT(refused, 2) << "the limit left room for no port";
  lvdrv::ptybridge::PortHandle held(*driver_);
  ASSERT_EQ(STATUS_SUCCESS, held.Open("\\\\.\\COM1"));
  const int moved = refused - 1;
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(STATUS_SUCCESS, RemovePort(static_cast<DWORD>(moved)));
    EXPECT_EQ(STATUS_SUCCESS, AddMapped(moved)) << "round " << round;
  }
  EXPECT_EQ(STATUS_TOO_MANY_OPENED_FILES, AddMapped(refused));
  held.Close();
}

// The bridge's session descriptors, made through the port's handle, come
// off what the open promised as they are made: with the limit at exactly
// one more session beside the first, a second port opens between the
// making of the first session's descriptors and its attach, and a third
// does not. What the first session did not make goes back when it
// attaches, and all of its promise when the port closes.
TEST_F(OpenPortFilesTest, TheBridgeSessionsDescriptorsCountOnceAsTheyAreMade) {
  START_PORTS(1, false);
  for (int com = 1; com <= 3; ++com) ASSERT_EQ(STATUS_SUCCESS, AddMapped(com));
  lvdrv::ptybridge::PortHandle first(*driver_), second(*driver_), third(*driver_);
  const long before = lvdrv::kernel::OpenFileCount();
  ASSERT_EQ(STATUS_SUCCESS, first.Open("\\\\.\\COM1"));
  EXPECT_EQ(lvdrv::kBridgeSessionFiles, lvdrv::kernel::FilesPromisedNow()) << "the connections count twice";
  EXPECT_EQ(before + 2, lvdrv::kernel::OpenFileCount());
  const int wake = first.MakeSessionFile([] { return ::eventfd(0, EFD_CLOEXEC); });
  const int copy = first.MakeSessionFile([wake] { return ::dup(wake); });
  ASSERT_GE(copy, 0);
  EXPECT_EQ(0, lvdrv::kernel::FilesPromisedNow());
  {
    const ScopedFileLimit limit(lvdrv::kernel::OpenFileCount() + lvdrv::kOpenPortFiles +
                                lvdrv::kStoreFilesAtOnce);
    ASSERT_TRUE(limit.Set());
    EXPECT_EQ(STATUS_SUCCESS, second.Open("\\\\.\\COM2")) << "the first session's descriptors counted twice";
    EXPECT_EQ(STATUS_INSUFFICIENT_RESOURCES, third.Open("\\\\.\\COM3"));
  }
  EXPECT_EQ(STATUS_SUCCESS, first.Ioctl(lvdrv::serial::IOCTL_LVDRV_BRIDGE_ATTACH, {}, 4).status);
  EXPECT_EQ(lvdrv::kBridgeSessionFiles, lvdrv::kernel::FilesPromisedNow()) << "only the second session's are left";
  ::close(copy);
  ::close(wake);
  second.Close();
  first.Close();
  EXPECT_EQ(0, lvdrv::kernel::FilesPromisedNow()) << "a promise outlived the port's session";
}

}  // namespace
}  // namespace lvdrvtest
