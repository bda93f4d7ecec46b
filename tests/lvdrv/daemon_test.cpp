// lvdrvd: its endpoint and the program itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "lvdrv/adm/adm.h"
#include "lvdrv/config/config.h"
#include "lvdrv/kernel/error_log.h"
#include "platform/registry/registry.h"
#include "platform/win32/devio_wire.h"
#include "tests/lvdrv/driver_fixture.h"

namespace lvdrvtest {
namespace {

using std::chrono::milliseconds;

// Connects straight to the daemon's Unix socket and returns the descriptor, or -1 when the connect
// fails.
int Connect() {
  std::string path = lv::devio::SocketPath();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

class EndpointTest : public DriverFixture {
 protected:
  void SetUp() override { StartDriver(); }
};

TEST_F(EndpointTest, TheSocketIsPrivateToItsUser) {
  struct stat info {};
  ASSERT_EQ(0, ::stat(lv::devio::SocketPath().c_str(), &info));
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  // Only the owner may read and write the socket, and the owner is the user running the test.
  EXPECT_EQ(0600u, info.st_mode & 0777);
  EXPECT_EQ(::geteuid(), info.st_uid);
}

TEST_F(EndpointTest, AnOversizedFrameEndsTheConnection) {
  int fd = Connect();
  ASSERT_GE(fd, 0);
  std::vector<std::uint8_t> header;
  // The header announces one byte more than the maximum body, followed by a kind byte and an id;
  // no body follows.
  lv::devio::PutU32(header, lv::devio::kMaxBody + 1);
  header.push_back(static_cast<std::uint8_t>(lv::devio::FrameKind::kOpen));
  lv::devio::PutU32(header, 1);
  ASSERT_TRUE(lv::devio::WriteAll(fd, header.data(), header.size()));
  lv::devio::Frame frame;
  // The daemon closes the connection without replying, so reading a frame fails.
  EXPECT_FALSE(lv::devio::ReadFrame(fd, frame));
  ::close(fd);
}

TEST_F(EndpointTest, RequestsBeforeAnOpenAndUnknownNamesAreRefused) {
  int fd = Connect();
  ASSERT_GE(fd, 0);
  auto send = [&](lv::devio::FrameKind kind, std::uint32_t id, std::vector<std::uint8_t> body) {
    auto bytes = lv::devio::EncodeFrame({kind, id, std::move(body)});
    ASSERT_TRUE(lv::devio::WriteAll(fd, bytes.data(), bytes.size()));
  };
  send(lv::devio::FrameKind::kRead, 5, {4, 0, 0, 0});
  lv::devio::Frame reply;
  ASSERT_TRUE(lv::devio::ReadFrame(fd, reply));
  // The reply carries the request's id, and its body starts with the status.
  EXPECT_EQ(5u, reply.id);
  EXPECT_EQ(static_cast<std::uint32_t>(STATUS_INVALID_DEVICE_STATE), lv::devio::GetU32(reply.body.data()));
  std::string name = "\\\\.\\COM77";
  send(lv::devio::FrameKind::kOpen, 6, {name.begin(), name.end()});
  ASSERT_TRUE(lv::devio::ReadFrame(fd, reply));
  EXPECT_EQ(6u, reply.id);
  EXPECT_EQ(static_cast<std::uint32_t>(STATUS_OBJECT_NAME_NOT_FOUND), lv::devio::GetU32(reply.body.data()));
  ::close(fd);
  NTSTATUS status = STATUS_SUCCESS;
  // A bare "COM1" without the "\\.\" prefix resolves to nothing either.
  EXPECT_EQ(INVALID_HANDLE_VALUE, lv::devio::RawOpen("COM1", status));
  EXPECT_EQ(STATUS_OBJECT_NAME_NOT_FOUND, status);
}

// The program: starts from the store, serves, unloads on SIGTERM.
TEST(LvdrvdProgramTest, ServesUntilSigtermAndThenUnloads) {
  WriteParameters(1, 1);
  ServerKey server;
  // Port slot 0 is flagged with COM 4, so the daemon adds COM4 when it starts.
  server.port_flag[0] = 1;
  server.comno[0] = 4;
  WriteServer(1, server);
  // A value of ours left by a crashed daemon, and one that is not ours.
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, lvdrv::kSerialCommKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                           nullptr, &key, nullptr));
  // LVdrv99 matches the driver's naming, while Serial0 does not.
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "LVdrv99", 0, REG_SZ, reinterpret_cast<const BYTE*>("COM99"), 6));
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "Serial0", 0, REG_SZ, reinterpret_cast<const BYTE*>("COM1"), 5));
  RegCloseKey(key);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execl(LVDRVD_PATH, LVDRVD_PATH, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  HANDLE handle = INVALID_HANDLE_VALUE;
  // Polls up to 500 times at 10 ms, about 5 s, until the daemon's control device opens.
  for (int i = 0; i < 500 && handle == INVALID_HANDLE_VALUE; ++i) {
    handle = CreateFileA("\\\\.\\Lvdrvadm", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) std::this_thread::sleep_for(milliseconds(10));
  }
  ASSERT_NE(INVALID_HANDLE_VALUE, handle);
  // At start the stale LVdrv99 value is gone, the foreign Serial0 value is kept, and LVdrv4 is
  // added.
  EXPECT_EQ((std::map<std::string, std::string>{{"LVdrv4", "COM4"}, {"Serial0", "COM1"}}), SerialComm());
  auto request = AdmRequest(Loopback(0, 1), 2, 6);
  DWORD returned = 0;
  EXPECT_EQ(TRUE, DeviceIoControl(handle, lvdrv::IOCTL_LVDRV_ADD_PORT, request.data(), 24, nullptr, 0, &returned,
                                  nullptr));
  EXPECT_EQ("COM6", SerialComm()["LVdrv6"]);
  ASSERT_EQ(0, ::kill(child, SIGTERM));
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status));
  // SIGTERM leads to a normal exit with status 0.
  EXPECT_EQ(0, WEXITSTATUS(status));
  // The client's handle was ended by the daemon; the map is empty again.
  EXPECT_EQ(FALSE, DeviceIoControl(handle, lvdrv::IOCTL_LVDRV_ADD_PORT, request.data(), 24, nullptr, 0, &returned,
                                   nullptr));
  // The handle stays open on the client, but calls through it now fail as not connected.
  EXPECT_EQ(static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED), GetLastError());
  CloseHandle(handle);
  EXPECT_EQ((std::map<std::string, std::string>{{"Serial0", "COM1"}}), SerialComm());
  struct stat info {};
  // The socket file no longer exists after the daemon exits.
  EXPECT_NE(0, ::stat(lv::devio::SocketPath().c_str(), &info));
  // The system error log of the run.
  std::ifstream events(lvdrv::kernel::ErrorLog::DefaultPath());
  std::stringstream text;
  text << events.rdbuf();
  // The log records the start-up port, the driver's start and the port added over the control
  // device.
  EXPECT_NE(std::string::npos, text.str().find(" 0x6007000C COM4: COM4 added (Hi-Performance, FIFO enabled, session recovery on)\n"));
  EXPECT_NE(std::string::npos, text.str().find(" 0x60070010 Ver 1.0: the driver started\n"));
  EXPECT_NE(std::string::npos, text.str().find(" 0x6007000C COM6: "));
}

}  // namespace
}  // namespace lvdrvtest
