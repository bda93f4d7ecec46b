// Opening ports: the TCP transport against devsim's driver channels.
//
// Each test has its own device address 127.s.N.x (s from the process id),
// so tests running side by side never meet on the channel ports and need
// no lock.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "devsim/channels/channel_server.h"
#include "lvdrv/link/link.h"
#include "lvdrv/main/main.h"
#include "platform/time/time_constants.h"
#include "platform/win32/devio_wire.h"
#include "tests/lvdrv/driver_fixture.h"

namespace lvdrvtest {
namespace {

using devsim::channels::ChannelEvent;
using devsim::channels::ChannelEventKind;
using devsim::channels::ChannelOptions;
using devsim::channels::ChannelServer;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Builds the Win32 device path of a port, for example "\\.\COM7" for 7.
std::string ComName(DWORD com) { return "\\\\.\\COM" + std::to_string(com); }

// A predicate for ChannelServer::WaitFor that matches one kind of event on one channel port.
auto Is(ChannelEventKind kind, std::uint16_t port) {
  return [kind, port](const ChannelEvent& event) { return event.kind == kind && event.port == port; };
}

// Opens a port by hand on a connection of its own; the frame's fd.
int SendOpenFrame(const std::string& name) {
  std::string path = lv::devio::SocketPath();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The socket path must fit in sun_path together with its terminating zero, which the +1 copies.
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  EXPECT_EQ(0, ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address));
  // The open request carries id 1 and the bare name bytes; later replies and cancels refer to this
  // id.
  auto bytes = lv::devio::EncodeFrame({lv::devio::FrameKind::kOpen, 1, std::vector<std::uint8_t>(name.begin(), name.end())});
  EXPECT_TRUE(lv::devio::WriteAll(fd, bytes.data(), bytes.size()));
  // The caller owns the descriptor, and closing it before the reply arrives is how these tests
  // stand for a program that goes away during its open.
  return fd;
}

class TransportTest : public DriverFixture {
 protected:
  // Starts a device server's channels; false (test skipped) where this
  // user may not bind ports below 1024.
  bool StartServer(ChannelServer& server) {
    std::string error;
    if (StartChannels(server, error)) return true;
    // Only a permission error skips the test; any other start failure fails it.
    if (error.find("denied") != std::string::npos) {
      skipped_ = "binding the driver channel ports needs root: " + error;
      return false;
    }
    ADD_FAILURE() << error;
    return false;
  }

  HANDLE Open(DWORD com, NTSTATUS& status) { return lv::devio::RawOpen(ComName(com), status); }

  // Starts the driver, adds port 1 of the device at `address` as COMn and
  // opens it; the handle, or INVALID_HANDLE_VALUE after a failure.
  HANDLE StartAndOpen(DWORD address, DWORD com) {
    StartDriver();
    EXPECT_EQ(STATUS_SUCCESS, AddPort(address, 1, com));
    NTSTATUS status = STATUS_SUCCESS;
    HANDLE handle = Open(com, status);
    EXPECT_NE(INVALID_HANDLE_VALUE, handle) << std::hex << status;
    return handle;
  }

  std::string skipped_;
};

// Wrapped in do/while(0) so the macro reads as one statement. The return leaves the test body
// after a skip, or after the failure StartServer already recorded.
#define START_SERVER(server)                        \
  do {                                              \
    if (!StartServer(server)) {                     \
      if (!skipped_.empty()) GTEST_SKIP() << skipped_; \
      return;                                       \
    }                                               \
  } while (0)

// A port number, the command and data channel ports the driver should connect for it, and the last
// part of the Loopback(20, ...) device address.
struct PortCase {
  DWORD port;
  std::uint16_t command, data;
  int address;
};

// Names each instance "port N" in gtest output.
void PrintTo(const PortCase& c, std::ostream* out) { *out << "port " << c.port; }

class ConnectPortsTest : public TransportTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(ConnectPortsTest, OpenConnectsCommandAndDataChannelsAndCloseEndsThemGracefully) {
  const PortCase c = GetParam();
  const DWORD address = Loopback(20, c.address);
  ChannelServer server({address, false, {}, false});
  START_SERVER(server);
  StartDriver();
  ASSERT_EQ(STATUS_SUCCESS, AddPort(address, c.port, 3));
  NTSTATUS status = STATUS_SUCCESS;
  HANDLE handle = Open(3, status);
  ASSERT_NE(INVALID_HANDLE_VALUE, handle) << std::hex << status;
  // The order of the two waits is not checked: each only needs its accept to appear in the log.
  ASSERT_TRUE(server.WaitFor(Is(ChannelEventKind::kAccepted, c.data), milliseconds(2000)));
  ASSERT_TRUE(server.WaitFor(Is(ChannelEventKind::kAccepted, c.command), milliseconds(2000)));
  std::size_t accepted = 0;
  for (const auto& event : server.Events()) accepted += event.kind == ChannelEventKind::kAccepted ? 1 : 0;
  // Exactly two accepts means the driver connected no channel of any other port.
  EXPECT_EQ(2u, accepted);  // no other channel was touched

  // While open: exclusive, not removable; file information as a port serves it.
  HANDLE second = Open(3, status);
  EXPECT_EQ(INVALID_HANDLE_VALUE, second);
  // A second open of a port that is already open is refused, so the port is exclusive.
  EXPECT_EQ(STATUS_ACCESS_DENIED, status);
  EXPECT_EQ(STATUS_DEVICE_BUSY, RemovePort(3));
  auto standard = lv::devio::RawQueryInformation(handle, lvdrv::FileStandardInformation, 64);
  EXPECT_EQ(STATUS_SUCCESS, standard.status);
  // Standard information comes back as 24 zero bytes.
  EXPECT_EQ(std::vector<std::uint8_t>(24, 0), standard.output);
  auto position = lv::devio::RawQueryInformation(handle, lvdrv::FilePositionInformation, 8);
  EXPECT_EQ(std::vector<std::uint8_t>(8, 0), position.output);
  // An output buffer of 23 bytes is one short of the 24 needed.
  EXPECT_EQ(STATUS_BUFFER_TOO_SMALL, lv::devio::RawQueryInformation(handle, lvdrv::FileStandardInformation, 23).status);
  // Information class 4 is served neither for queries nor for sets.
  EXPECT_EQ(STATUS_INVALID_PARAMETER, lv::devio::RawQueryInformation(handle, 4, 64).status);
  EXPECT_EQ(STATUS_SUCCESS, lv::devio::RawSetInformation(handle, lvdrv::FileEndOfFileInformation, {0, 0, 0, 0, 0, 0, 0, 0}).status);
  EXPECT_EQ(STATUS_SUCCESS, lv::devio::RawSetInformation(handle, lvdrv::FileAllocationInformation, {}).status);
  EXPECT_EQ(STATUS_INVALID_PARAMETER, lv::devio::RawSetInformation(handle, 4, {}).status);

  EXPECT_EQ(TRUE, CloseHandle(handle));
  EXPECT_TRUE(server.WaitFor(Is(ChannelEventKind::kClosed, c.command), milliseconds(2000)));
  EXPECT_TRUE(server.WaitFor(Is(ChannelEventKind::kClosed, c.data), milliseconds(2000)));
  // A graceful close shows up as kClosed events only, never as kReset.
  for (const auto& event : server.Events()) EXPECT_NE(ChannelEventKind::kReset, event.kind);
  // Once the handle is closed the port is no longer busy and can be removed.
  EXPECT_EQ(STATUS_SUCCESS, RemovePort(3));
}

// The channels follow the port number: port 16 gives command 981 and data 965, port 7 gives 972
// and 956.
INSTANTIATE_TEST_SUITE_P(Ports, ConnectPortsTest,
                         ::testing::Values(PortCase{1, 966, 950, 1}, PortCase{16, 981, 965, 2},
                                           PortCase{7, 972, 956, 3}));

TEST_F(TransportTest, TheDataChannelIsTriedOnlyAfterTheCommandChannel) {
  const DWORD no_command = Loopback(21, 1), no_data = Loopback(21, 2);
  // The third option lists channel ports the server refuses; 966 and 950 are port 1's command and
  // data channels.
  ChannelServer without_command({no_command, false, {966}, false});
  ChannelServer without_data({no_data, false, {950}, false});
  START_SERVER(without_command);
  START_SERVER(without_data);
  StartDriver();
  ASSERT_EQ(STATUS_SUCCESS, AddPort(no_command, 1, 4));
  ASSERT_EQ(STATUS_SUCCESS, AddPort(no_data, 1, 5));
  // A device server that refuses a connection cannot be reached: the open
  // says so (it once said STATUS_INSUFFICIENT_RESOURCES), and a Win32
  // program gets ERROR_HOST_UNREACHABLE.
  NTSTATUS status = STATUS_SUCCESS;
  EXPECT_EQ(INVALID_HANDLE_VALUE, Open(4, status));
  EXPECT_EQ(STATUS_HOST_UNREACHABLE, status);
  // Both orders of failure give the same status, whether the command channel or only the data
  // channel is refused.
  EXPECT_EQ(INVALID_HANDLE_VALUE, Open(5, status));
  EXPECT_EQ(STATUS_HOST_UNREACHABLE, status);
  SetLastError(0);
  EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFileA(ComName(4).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                              OPEN_EXISTING, 0, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_HOST_UNREACHABLE), GetLastError());
  // The command channel came first and was ended with the failed open.
  EXPECT_TRUE(without_data.WaitFor(Is(ChannelEventKind::kClosed, 966), milliseconds(2000)));
  // The device that refuses the command channel logs nothing at all, so the driver never tried its
  // data channel.
  EXPECT_TRUE(without_command.Events().empty());
  // A port whose open failed stays removable.
  EXPECT_EQ(STATUS_SUCCESS, RemovePort(4));
  EXPECT_EQ(STATUS_SUCCESS, RemovePort(5));
}

class BlackHoleTimeoutTest : public TransportTest, public ::testing::WithParamInterface<DWORD> {};

TEST_P(BlackHoleTimeoutTest, AConnectToASilentDeviceEndsAfterOpenTimeOut) {
  const DWORD seconds = GetParam();
  const DWORD address = Loopback(22, static_cast<int>(seconds));
  ChannelServer server({address, true, {}, false});
  START_SERVER(server);
  WriteParameters(0, 0, 1, seconds);
  StartDriver();
  ASSERT_EQ(STATUS_SUCCESS, AddPort(address, 2, 6));
  // The wait the driver should take, with the configured seconds passed through the test time
  // scale.
  auto scaled = lv::timing::Scaled(milliseconds(seconds * 1000));
  auto start = Clock::now();
  NTSTATUS status = STATUS_SUCCESS;
  EXPECT_EQ(INVALID_HANDLE_VALUE, Open(6, status));
  auto elapsed = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
  EXPECT_EQ(STATUS_HOST_UNREACHABLE, status);
  // The 5 ms below allow for clock granularity, and the 2 s above allow for a loaded machine.
  EXPECT_GE(elapsed, scaled - milliseconds(5));
  EXPECT_LT(elapsed, scaled + milliseconds(2000));
  EXPECT_EQ(STATUS_SUCCESS, RemovePort(6));
}

INSTANTIATE_TEST_SUITE_P(OpenTimeOut, BlackHoleTimeoutTest, ::testing::Values(1u, 5u, 47u));

TEST_F(TransportTest, OpenTimeOut48MeansNoLimitAndClosingTheHandleInterruptsTheConnect) {
  const DWORD address = Loopback(23, 1);
  ChannelServer server({address, true, {}, false});
  START_SERVER(server);
  WriteParameters(0, 0, 1, 48);
  StartDriver();
  ASSERT_EQ(STATUS_SUCCESS, AddPort(address, 1, 8));
  int fd = SendOpenFrame(ComName(8));
  // 48 s scaled is under a second: the connect is still waiting after it.
  std::this_thread::sleep_for(lv::timing::Scaled(milliseconds(48000)) + milliseconds(500));
  // STATUS_DEVICE_BUSY shows the open is still connecting after the 48 s limit would have expired.
  EXPECT_EQ(STATUS_DEVICE_BUSY, RemovePort(8));  // still opening
  auto start = Clock::now();
  ::close(fd);  // the program went away during its open
  NTSTATUS removed = STATUS_PENDING;
  // Polls for up to 3 s, but the check that follows requires removal within 1.5 s of the close.
  while (Clock::now() - start < milliseconds(3000) && (removed = RemovePort(8)) != STATUS_SUCCESS) {
    std::this_thread::sleep_for(milliseconds(10));
  }
  EXPECT_EQ(STATUS_SUCCESS, removed);
  EXPECT_LT(Clock::now() - start, milliseconds(1500));
}

TEST_F(TransportTest, CancellingAnOpenInterruptsItsConnect) {
  const DWORD address = Loopback(23, 2);
  ChannelServer server({address, true, {}, false});
  START_SERVER(server);
  StartDriver();  // no Parameters: OpenTimeOut 0, no limit
  ASSERT_EQ(STATUS_SUCCESS, AddPort(address, 1, 14));
  int fd = SendOpenFrame(ComName(14));
  // Gives the open time to reach its connect before the cancel arrives.
  std::this_thread::sleep_for(milliseconds(200));
  auto start = Clock::now();
  // The cancel carries id 1, the id of the pending open request.
  auto cancel = lv::devio::EncodeFrame({lv::devio::FrameKind::kCancel, 1, {}});
  ASSERT_TRUE(lv::devio::WriteAll(fd, cancel.data(), cancel.size()));
  lv::devio::Frame reply;
  ASSERT_TRUE(lv::devio::ReadFrame(fd, reply));
  EXPECT_LT(Clock::now() - start, milliseconds(1500));
  EXPECT_EQ(1u, reply.id);
  // The first four bytes of the reply body are the NTSTATUS of the cancelled open.
  EXPECT_EQ(static_cast<std::uint32_t>(STATUS_CANCELLED), lv::devio::GetU32(reply.body.data()));
  ::close(fd);
  EXPECT_EQ(STATUS_SUCCESS, RemovePort(14));
}

TEST_F(TransportTest, UnloadInterruptsAConnectWithoutLimit) {
  const DWORD address = Loopback(24, 1);
  ChannelServer server({address, true, {}, false});
  START_SERVER(server);
  WriteParameters(0, 0, 1, 0);
  StartDriver();
  ASSERT_EQ(STATUS_SUCCESS, AddPort(address, 1, 9));
  std::atomic<bool> returned{false};
  NTSTATUS status = STATUS_SUCCESS;
  std::thread opener([&] {
    HANDLE handle = Open(9, status);
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    returned.store(true);
  });
  // With no limit, the open must still be blocked after 300 ms.
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_FALSE(returned.load());
  auto start = Clock::now();
  // Unloading has to wake the blocked connect, or the join would hang.
  StopDriver();
  opener.join();
  EXPECT_LT(Clock::now() - start, milliseconds(2000));
  EXPECT_FALSE(NT_SUCCESS(status));
}

TEST_F(TransportTest, UnloadEndsTheSessionOfAnOpenPort) {
  const DWORD address = Loopback(24, 2);
  ChannelServer server({address, false, {}, false});
  START_SERVER(server);
  StartDriver();
  ASSERT_EQ(STATUS_SUCCESS, AddPort(address, 5, 15));
  // Opened in the process, the way the I/O manager does it.
  lvdrv::kernel::DevicePtr device;
  // Opens the device directly through the driver's object table and sends a create IRP, without
  // going through the socket endpoint.
  ASSERT_EQ(STATUS_SUCCESS, driver_->objects.OpenHandle("\\\\.\\com15", device));
  auto create = lvdrv::kernel::Irp::Make(lvdrv::kernel::IrpMajor::kCreate);
  lvdrv::kernel::IoCallDriver(*device, create);
  ASSERT_EQ(STATUS_SUCCESS, create->status());
  // Port 5 uses data channel 954 and command channel 970.
  ASSERT_TRUE(server.WaitFor(Is(ChannelEventKind::kAccepted, 954), milliseconds(2000)));
  // The endpoint stops first. MainUnload must then close both channels of the open port and delete
  // every device object.
  endpoint_->Stop();
  lvdrv::MainUnload(*driver_);
  EXPECT_TRUE(server.WaitFor(Is(ChannelEventKind::kClosed, 970), milliseconds(2000)));
  EXPECT_TRUE(server.WaitFor(Is(ChannelEventKind::kClosed, 954), milliseconds(2000)));
  EXPECT_EQ(0u, driver_->objects.DeviceCount());
}

TEST_F(TransportTest, ADisconnectWhileReconnectingIsAbortive) {
  const DWORD address = Loopback(25, 1);
  ChannelServer server({address, false, {}, false});
  START_SERVER(server);
  HANDLE handle = StartAndOpen(address, 10);
  ASSERT_NE(INVALID_HANDLE_VALUE, handle);
  ASSERT_TRUE(server.WaitFor(Is(ChannelEventKind::kAccepted, 966), milliseconds(2000)));
  ASSERT_TRUE(server.WaitFor(Is(ChannelEventKind::kAccepted, 950), milliseconds(2000)));
  lvdrv::PortExtension* port = Port(10);
  // With kPortReconnecting set, LinkDisconnect must reset both channels instead of closing them.
  // The flag is cleared again before the handle closes.
  port->flags.fetch_or(lvdrv::kPortReconnecting);
  lvdrv::LinkDisconnect(*port);
  port->flags.fetch_and(~lvdrv::kPortReconnecting);
  EXPECT_TRUE(server.WaitFor(Is(ChannelEventKind::kReset, 966), milliseconds(2000)));
  EXPECT_TRUE(server.WaitFor(Is(ChannelEventKind::kReset, 950), milliseconds(2000)));
  EXPECT_FALSE(port->command.Connected());
  EXPECT_EQ(TRUE, CloseHandle(handle));
}

TEST_F(TransportTest, ALostCommandConnectionIsSeenByTheReactor) {
  const DWORD address = Loopback(26, 1);
  ChannelServer server({address, false, {}, false});
  START_SERVER(server);
  HANDLE handle = StartAndOpen(address, 11);
  ASSERT_NE(INVALID_HANDLE_VALUE, handle);
  // The device has taken both sessions before it drops them.
  ASSERT_TRUE(server.WaitFor(Is(ChannelEventKind::kAccepted, 966), milliseconds(2000)));
  ASSERT_TRUE(server.WaitFor(Is(ChannelEventKind::kAccepted, 950), milliseconds(2000)));
  lvdrv::PortExtension* port = Port(11);
  std::atomic<int> wakes{0};
  {
    std::lock_guard lock(port->hooks_mutex);
    // The hook counts keep-alive wakes. It is set under hooks_mutex, as the reactor reads it.
    port->wake_keepalive = [&] { wakes.fetch_add(1); };
  }
  server.Drop(966, true);
  server.Drop(950, false);
  auto start = Clock::now();
  // The reactor marks a link down before it wakes the keep-alive thread, so
  // wait for both.
  while ((port->command.Connected() || port->data.Connected() || wakes.load() < 2) &&
         Clock::now() - start < milliseconds(2000)) {
    // Waits up to 2 s until both links read as down and two wakes have been counted.
    std::this_thread::sleep_for(milliseconds(5));
  }
  EXPECT_FALSE(port->command.Connected());
  EXPECT_FALSE(port->data.Connected());
  EXPECT_EQ(2, wakes.load());  // SessionRecovery 1 by default
  {
    std::lock_guard lock(port->hooks_mutex);
    // The hook is cleared before `wakes`, which it captures by reference, goes out of scope.
    port->wake_keepalive = nullptr;
  }
  EXPECT_EQ(TRUE, CloseHandle(handle));
}

TEST_F(TransportTest, CloseInterruptsASendToAStalledDevice) {
  const DWORD address = Loopback(27, 1);
  // The fourth option makes the device stop reading its data connection.
  ChannelServer server({address, false, {}, true});
  START_SERVER(server);
  HANDLE handle = StartAndOpen(address, 12);
  ASSERT_NE(INVALID_HANDLE_VALUE, handle);
  lvdrv::PortExtension* port = Port(12);
  // 32 MiB is far more than socket buffers hold, so the send blocks while the device does not
  // read.
  std::vector<std::uint8_t> block(32 * 1024 * 1024, 0x55);
  std::size_t sent = 0;
  std::atomic<bool> result{true};
  // `sent` is written by the sending thread and read only after the join.
  std::thread sender([&] { result.store(lvdrv::LinkWriteDataTcp1(*port, block.data(), block.size(), sent)); });
  std::this_thread::sleep_for(milliseconds(300));
  auto start = Clock::now();
  EXPECT_EQ(TRUE, CloseHandle(handle));
  sender.join();
  EXPECT_LT(Clock::now() - start, milliseconds(2000));
  EXPECT_FALSE(result.load());
  EXPECT_GT(sent, 0u);
  // Some bytes went out but not all, which proves the send was cut off by the close and not
  // finished.
  EXPECT_LT(sent, block.size());
  // The partly sent block still marks the port as having had traffic.
  EXPECT_TRUE(port->traffic.load());
}

TEST_F(TransportTest, AClientThatGoesAwayGetsCleanupAndClose) {
  const DWORD address = Loopback(28, 1);
  ChannelServer server({address, false, {}, false});
  START_SERVER(server);
  StartDriver();
  ASSERT_EQ(STATUS_SUCCESS, AddPort(address, 1, 13));
  int fd = SendOpenFrame(ComName(13));
  lv::devio::Frame reply;
  ASSERT_TRUE(lv::devio::ReadFrame(fd, reply));
  EXPECT_EQ(lv::devio::FrameKind::kComplete, reply.kind);
  // A completion status of 0, which is STATUS_SUCCESS, means the open succeeded.
  EXPECT_EQ(0u, lv::devio::GetU32(reply.body.data()));
  ::close(fd);
  // Closing the client connection must make the driver run cleanup and close, which ends the data
  // channel.
  EXPECT_TRUE(server.WaitFor(Is(ChannelEventKind::kClosed, 950), milliseconds(2000)));
  auto start = Clock::now();
  NTSTATUS removed = STATUS_PENDING;
  // Cleanup runs asynchronously, so removal is retried until it succeeds or 2 s pass.
  while (Clock::now() - start < milliseconds(2000) && (removed = RemovePort(13)) != STATUS_SUCCESS) {
    std::this_thread::sleep_for(milliseconds(10));
  }
  EXPECT_EQ(STATUS_SUCCESS, removed);
}

}  // namespace
}  // namespace lvdrvtest
