// The control device: add and remove requests through lvdrvd's endpoint.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "lvdrv/adm/adm.h"
#include "lvdrv/kernel/fail_point.h"
#include "lvdrv/main/event_codes.h"
#include "lvdrv/ptybridge/port_handle.h"
#include "tests/lvdrv/driver_fixture.h"

namespace lvdrvtest {
namespace {

using lvdrv::IOCTL_LVDRV_ADD_PORT;
using lvdrv::IOCTL_LVDRV_REMOVE_PORT;

// Every test in this suite starts with the driver running.
class ControlDeviceTest : public DriverFixture {
 protected:
  void SetUp() override { StartDriver(); }
};

TEST_F(ControlDeviceTest, A23ByteRequestIsTooSmall) {
  // The request is built at 24 bytes, the size the Win32 test sends; dropping one byte makes it
  // 23.
  auto request = AdmRequest(Loopback(0, 1), 1, 5);
  request.pop_back();
  EXPECT_EQ(STATUS_BUFFER_TOO_SMALL, Control(IOCTL_LVDRV_ADD_PORT, request));
  // The size is checked before the code is told apart, since remove gives the same status.
  EXPECT_EQ(STATUS_BUFFER_TOO_SMALL, Control(IOCTL_LVDRV_REMOVE_PORT, request));
}

struct BadRequest {
  const char* what;
  DWORD code;
  DWORD address;
  DWORD port;
  DWORD com;
};

TEST_F(ControlDeviceTest, InvalidRequestsAreRefused) {
  // "COM 256" is refused here, although COM 256 itself can exist: it has to be sent as 0.
  const BadRequest cases[] = {
      {"unknown code", 0x1B2198, Loopback(0, 1), 1, 5},  {"port 0", IOCTL_LVDRV_ADD_PORT, Loopback(0, 1), 0, 5},
      {"port 17", IOCTL_LVDRV_ADD_PORT, Loopback(0, 1), 17, 5}, {"COM 256", IOCTL_LVDRV_ADD_PORT, Loopback(0, 1), 1, 256},
      {"COM 300", IOCTL_LVDRV_ADD_PORT, Loopback(0, 1), 1, 300}, {"address 0", IOCTL_LVDRV_ADD_PORT, 0, 1, 5},
      {"broadcast", IOCTL_LVDRV_ADD_PORT, 0xFFFFFFFF, 1, 5},      {"remove a free slot", IOCTL_LVDRV_REMOVE_PORT, Loopback(0, 1), 1, 6},
  };
  for (const auto& bad : cases) {
    EXPECT_EQ(STATUS_INVALID_PARAMETER, Control(bad.code, AdmRequest(bad.address, bad.port, bad.com))) << bad.what;
  }
  // None of the refused requests left a device behind.
  EXPECT_EQ(1u, driver_->objects.DeviceCount());  // only the control device
}

TEST_F(ControlDeviceTest, DuplicateAddIsRefusedAndRemoveMatchesByComAlone) {
  ASSERT_EQ(STATUS_SUCCESS, AddPort(Loopback(0, 1), 1, 5));
  // The second add uses another address and port, so the duplicate is detected by the COM number
  // alone.
  EXPECT_EQ(STATUS_INVALID_PARAMETER, AddPort(Loopback(0, 2), 2, 5));
  EXPECT_TRUE(driver_->objects.HasDevice("\\Device\\LVdrv5"));
  EXPECT_TRUE(driver_->objects.HasLink("\\DosDevices\\COM5"));
  EXPECT_EQ("COM5", SerialComm()["LVdrv5"]);
  // The remove names another address and port 16 and still removes COM5.
  EXPECT_EQ(STATUS_SUCCESS, Control(IOCTL_LVDRV_REMOVE_PORT, AdmRequest(Loopback(9, 9), 16, 5)));
  EXPECT_FALSE(driver_->objects.HasDevice("\\Device\\LVdrv5"));
  EXPECT_FALSE(driver_->objects.HasLink("\\DosDevices\\COM5"));
  EXPECT_EQ(0u, SerialComm().count("LVdrv5"));
  EXPECT_EQ(1u, LogCount(lvdrv::kEventPortRemoved, "COM5"));
  // A second remove of the same COM finds no port and is refused.
  EXPECT_EQ(STATUS_INVALID_PARAMETER, RemovePort(5));
}

TEST_F(ControlDeviceTest, Com256TravelsAsZeroAndLivesInSlotZero) {
  // COM 0 becomes the device LVdrv256 and the name COM256.
  ASSERT_EQ(STATUS_SUCCESS, AddPort(Loopback(0, 1), 3, 0));
  EXPECT_TRUE(driver_->objects.HasDevice("\\Device\\LVdrv256"));
  EXPECT_TRUE(driver_->objects.HasLink("\\DosDevices\\COM256"));
  EXPECT_EQ("COM256", SerialComm()["LVdrv256"]);
  EXPECT_EQ(1u, LogCount(0x6007000C, "COM256"));
  {
    // The slot table is read under the lock that guards it, so flags and the extension are seen
    // together.
    std::lock_guard lock(globals().slots_lock);
    EXPECT_EQ(lvdrv::kSlotCreated, globals().kavix_dev[0].flags);
    // The slot keeps the number as it travelled, 0, not 256.
    EXPECT_EQ(0u, globals().kavix_dev[0].extension->config.com_number);
  }
  EXPECT_EQ(STATUS_SUCCESS, RemovePort(0));
  EXPECT_EQ(1u, LogCount(lvdrv::kEventPortRemoved, "COM256"));
}

TEST_F(ControlDeviceTest, AddFailureRollsEverythingBack) {
  // The port's thread cannot be made: nothing of the port may stay.
  lvdrv::kernel::ArmFailPoint(lvdrv::kernel::FailPoint::kCreateThread);
  // A failed add logs that the port was not made, and removes its device, its link and its
  // registry value.
  EXPECT_EQ(STATUS_UNSUCCESSFUL, AddPort(Loopback(0, 1), 1, 7));
  EXPECT_EQ(1u, LogCount(lvdrv::kEventPortNotMade, "COM7"));
  EXPECT_FALSE(driver_->objects.HasDevice("\\Device\\LVdrv7"));
  EXPECT_FALSE(driver_->objects.HasLink("\\DosDevices\\COM7"));
  EXPECT_EQ(0u, SerialComm().count("LVdrv7"));
  // Each later failure point too, then a clean add of the same COM.
  for (auto point : {lvdrv::kernel::FailPoint::kCreateDevice, lvdrv::kernel::FailPoint::kCreateLink,
                     lvdrv::kernel::FailPoint::kDeviceMap}) {
    lvdrv::kernel::ArmFailPoint(point);
    EXPECT_EQ(STATUS_UNSUCCESSFUL, AddPort(Loopback(0, 1), 1, 7));
    EXPECT_FALSE(driver_->objects.HasLink("\\DosDevices\\COM7"));
  }
  // This add succeeding shows that none of the failed attempts left anything behind that would
  // make COM7 a duplicate.
  EXPECT_EQ(STATUS_SUCCESS, AddPort(Loopback(0, 1), 1, 7));
  EXPECT_EQ(STATUS_SUCCESS, RemovePort(7));
}

// A program opening a port while the driver makes it (lvdrvd's bridge
// links a port's pty as soon as the port's name is there) finds the port
// whole or not at all: its open fails (nothing listens at the port's
// address) and never reads a device still being made.
TEST_F(ControlDeviceTest, AnOpenWhileThePortIsMadeFindsItWholeOrNotAtAll) {
  // The opener only tries while an add is in progress, and done ends its loop.
  std::atomic<bool> adding{false}, done{false};
  std::thread opener([&] {
    while (!done.load()) {
      if (!adding.load()) {
        std::this_thread::yield();
        continue;
      }
      // A new handle is made for each attempt, and the result of the open is not checked; the test
      // relies on every add and remove still succeeding around it.
      lvdrv::ptybridge::PortHandle port(*driver_);
      port.Open("\\\\.\\COM7");
    }
  });
  // A hundred rounds give the opener many chances to land inside an add.
  for (int i = 0; i < 100; ++i) {
    adding.store(true);
    const NTSTATUS added = AddPort(Loopback(0, 1), 1, 7);
    adding.store(false);
    ASSERT_EQ(STATUS_SUCCESS, added);
    // Refused while the program still holds it open.
    ASSERT_TRUE(WaitUntil([&] { return RemovePort(7) == STATUS_SUCCESS; }));
  }
  done.store(true);
  opener.join();
}

TEST_F(ControlDeviceTest, TheControlDeviceIsExclusive) {
  NTSTATUS status = STATUS_SUCCESS;
  HANDLE first = lv::devio::RawOpen("\\\\.\\LVDRVADM", status);
  ASSERT_NE(INVALID_HANDLE_VALUE, first) << std::hex << status;
  // Another letter case of the same name is also refused while the first handle is open, so names
  // are matched without regard to case.
  HANDLE second = lv::devio::RawOpen("\\\\.\\Lvdrvadm", status);
  EXPECT_EQ(INVALID_HANDLE_VALUE, second);
  EXPECT_EQ(STATUS_ACCESS_DENIED, status);
  CloseHandle(first);
  // Once the first handle is closed, the device can be opened again.
  HANDLE again = lv::devio::RawOpen("\\\\.\\lvdrvadm", status);
  EXPECT_NE(INVALID_HANDLE_VALUE, again);
  CloseHandle(again);
}

TEST_F(ControlDeviceTest, Win32CallsReachTheControlDevice) {
  HANDLE handle = CreateFileA("\\\\.\\Lvdrvadm", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, handle) << GetLastError();
  // The table of port-added codes below gives 0x6007000F for mode 1, FIFO 1 with recovery on,
  // which is the code expected for COM9.
  auto request = AdmRequest(Loopback(0, 1), 2, 9, 1, 1);
  // Preset to 77, so the 0 afterwards shows that the call wrote it.
  DWORD returned = 77;
  EXPECT_EQ(1, DeviceIoControl(handle, IOCTL_LVDRV_ADD_PORT, request.data(), 24, nullptr, 0, &returned, nullptr));
  EXPECT_EQ(0u, returned);
  // A 23-byte buffer reaches Win32 as ERROR_INSUFFICIENT_BUFFER.
  EXPECT_EQ(FALSE, DeviceIoControl(handle, IOCTL_LVDRV_ADD_PORT, request.data(), 23, nullptr, 0, &returned, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
  // The same add repeated is a duplicate COM and comes back as ERROR_INVALID_PARAMETER.
  EXPECT_EQ(FALSE, DeviceIoControl(handle, IOCTL_LVDRV_ADD_PORT, request.data(), 24, nullptr, 0, &returned, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
  // Overlapped: pending first, then the result.
  OVERLAPPED overlapped;
  EXPECT_EQ(FALSE, DeviceIoControl(handle, IOCTL_LVDRV_REMOVE_PORT, request.data(), 24, nullptr, 0, nullptr,
                                   &overlapped));
  EXPECT_EQ(static_cast<DWORD>(ERROR_IO_PENDING), GetLastError());
  DWORD transferred = 5;
  // The last argument TRUE makes GetOverlappedResult wait for the remove to finish.
  EXPECT_EQ(TRUE, GetOverlappedResult(handle, &overlapped, &transferred, TRUE));
  EXPECT_EQ(0u, transferred);
  EXPECT_EQ(1u, LogCount(0x6007000F, "COM9"));
  EXPECT_EQ(1u, LogCount(lvdrv::kEventPortRemoved, "COM9"));
  EXPECT_EQ(TRUE, CloseHandle(handle));
  // A second close of the same handle fails with ERROR_INVALID_HANDLE.
  EXPECT_EQ(FALSE, CloseHandle(handle));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
}

TEST_F(ControlDeviceTest, WithoutTheDaemonOpeningFails) {
  StopDriver();
  HANDLE handle = CreateFileA("\\\\.\\Lvdrvadm", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  // With the daemon stopped the name does not resolve, and the error is file-not-found rather than
  // access denied.
  EXPECT_EQ(INVALID_HANDLE_VALUE, handle);
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

// The eight port-added codes, for both recovery settings.
class PortAddedCodeTest : public DriverFixture, public ::testing::WithParamInterface<DWORD> {};

TEST_P(PortAddedCodeTest, EachModeFifoAndRecoveryHasItsCode) {
  DWORD recovery = GetParam();
  // The parameters are written before StartDriver, so the driver reads the recovery value when it
  // starts.
  WriteParameters(0, 0, recovery);
  StartDriver();
  struct Case {
    BYTE mode, fifo;
    std::uint32_t off, on;
  };
  const Case cases[] = {{0, 0, 0x60070004, 0x6007000C}, {0, 1, 0x6007000A, 0x6007000E},
                        {1, 0, 0x60070009, 0x6007000D}, {1, 1, 0x6007000B, 0x6007000F},
                        // only bit 0 of each byte counts
                        {2, 3, 0x6007000A, 0x6007000E}};
  // Each case uses a new COM number from 10 upward, so each count of 1 covers only that case's
  // entries.
  DWORD com = 10;
  for (const auto& c : cases) {
    ASSERT_EQ(STATUS_SUCCESS, AddPort(Loopback(0, 1), 1, com, c.mode, c.fifo));
    std::string name = "COM" + std::to_string(com);
    // The expected code depends on the recovery parameter, picking the "on" or the "off" column of
    // the table.
    EXPECT_EQ(1u, LogCount(recovery != 0 ? c.on : c.off, name)) << name;
    EXPECT_EQ(STATUS_SUCCESS, RemovePort(com));
    EXPECT_EQ(1u, LogCount(lvdrv::kEventPortRemoved, name));
    ++com;
  }
}

// Runs every case once with recovery at 0 and once at 1.
INSTANTIATE_TEST_SUITE_P(Recovery, PortAddedCodeTest, ::testing::Values(0u, 1u));

}  // namespace
}  // namespace lvdrvtest
