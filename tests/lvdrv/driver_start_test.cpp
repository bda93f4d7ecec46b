// Driver start: ports built from the registry store.
#include <gtest/gtest.h>

#include "lvdrv/config/config.h"
#include "lvdrv/kernel/fail_point.h"
#include "lvdrv/main/event_codes.h"
#include "lvdrv/main/main.h"
#include "platform/registry/registry.h"
#include "tests/lvdrv/driver_fixture.h"

namespace lvdrvtest {
namespace {

using lvdrv::kEventComTwice;
using lvdrv::kEventRegistryUnreadable;

// Each listed pair sets flag 1 and the COM byte at that position. Other positions keep flag and
// number 0, and the address stays Loopback(0, 1). The COM number is cast to a byte.
ServerKey Server(std::initializer_list<std::pair<int, int>> ports) {
  ServerKey server;
  for (auto [position, com] : ports) {
    server.port_flag[position] = 1;
    server.comno[position] = static_cast<std::uint8_t>(com);
  }
  return server;
}

class DriverStartTest : public DriverFixture {
 protected:
  // A port counts as made when its \DosDevices\COMn link exists.
  bool HasCom(int com) { return driver_->objects.HasLink("\\DosDevices\\COM" + std::to_string(com)); }
};

TEST_F(DriverStartTest, WithoutParametersNoPortIsMade) {
  StartDriver();
  EXPECT_EQ(1u, LogCount(kEventRegistryUnreadable));
  EXPECT_EQ(1u, LogCount(lvdrv::kEventStarted, "Ver 1.0"));
  // The single device is the control device, since no port was made.
  EXPECT_EQ(1u, driver_->objects.DeviceCount());
  EXPECT_EQ(1, globals().read_registry_error.load());
  EXPECT_EQ(1u, globals().session_recovery);
}

TEST_F(DriverStartTest, OnlyPortFlagOneMakesAPort) {
  // Positions 0, 5 and 15 carry flag 1, the last with COMNO 0. Position 1's flag 2 and position
  // 2's flag 0 keep COM 8 and COM 9 from being made.
  ServerKey server = Server({{0, 3}, {5, 4}, {15, 0}});
  server.port_flag[1] = 2;  // neither 0 nor 1
  server.comno[1] = 8;
  server.comno[2] = 9;      // flag 0
  WriteParameters(1, 3);
  WriteServer(1, server);
  StartDriver();
  EXPECT_TRUE(HasCom(3));
  EXPECT_TRUE(HasCom(4));
  // A COMNO byte of 0 gives COM256, matching the slot index com % 256 in the fixture.
  EXPECT_TRUE(HasCom(256));  // COMNO byte 0
  EXPECT_FALSE(HasCom(8));
  EXPECT_FALSE(HasCom(9));
  // Three ports plus the control device.
  EXPECT_EQ(4u, driver_->objects.DeviceCount());
  ASSERT_NE(nullptr, Port(4));
  // Position 5 yields config.port 6, so the port number is the position plus one.
  EXPECT_EQ(6u, Port(4)->config.port);
  EXPECT_EQ(Loopback(0, 1), Port(4)->config.server_address);
  EXPECT_EQ(0u, globals().read_registry_error.load());
  // Ports 3 and three ports made agree, so no mismatch is logged.
  EXPECT_EQ(0u, LogCount(lvdrv::kEventPortsMismatch, "Ports 3, made 3"));
}

TEST_F(DriverStartTest, ADuplicateComNumberIsLoggedAndDropped) {
  WriteParameters(2, 2);
  WriteServer(1, Server({{0, 5}}));
  ServerKey second = Server({{0, 5}});
  second.ip = Loopback(0, 2);
  WriteServer(2, second);
  StartDriver();
  // Both servers name COM5. The second record is logged and dropped, leaving one port plus the
  // control device.
  EXPECT_EQ(1u, LogCount(kEventComTwice, "COM5"));
  ASSERT_NE(nullptr, Port(5));
  EXPECT_EQ(Loopback(0, 1), Port(5)->config.server_address);  // the earlier record wins
  EXPECT_EQ(2u, driver_->objects.DeviceCount());
}

TEST_F(DriverStartTest, APortsCountThatDisagreesIsLoggedNotObeyed) {
  WriteParameters(2, 1);
  WriteServer(1, Server({{0, 1}, {1, 2}}));
  ServerKey second = Server({{0, 3}});
  second.ip = Loopback(0, 2);
  WriteServer(2, second);
  StartDriver();
  EXPECT_TRUE(HasCom(1));
  EXPECT_TRUE(HasCom(2));
  EXPECT_TRUE(HasCom(3));
  // The Ports value 1 disagrees with the three ports made: all three are kept and the difference
  // is logged once.
  EXPECT_EQ(1u, LogCount(lvdrv::kEventPortsMismatch, "Ports 1, made 3"));
}

TEST_F(DriverStartTest, ServerValuesOfTheWrongTypeOrSizeSkipTheServer) {
  WriteParameters(5, 5);
  WriteServer(1, Server({{0, 11}}));
  // Each of servers 1–4 carries one bad value: a short PortFlag, a binary IPAddress, a long COMNO
  // or a zero address. Each bad value skips its whole server and logs one unreadable event.
  WriteBinary(ParametersKey() + "\\Server1", "PortFlag", std::vector<std::uint8_t>(15, 1));  // short
  WriteServer(2, Server({{0, 12}}));
  WriteBinary(ParametersKey() + "\\Server2", "IPAddress", {1, 0, 0, 127});  // a binary, not a number
  WriteServer(3, Server({{0, 13}}));
  WriteBinary(ParametersKey() + "\\Server3", "COMNO", std::vector<std::uint8_t>(64, 13));  // long
  ServerKey zero = Server({{0, 14}});
  zero.ip = 0;  // would reach this host
  WriteServer(4, zero);
  ServerKey mode = Server({{0, 15}});
  mode.mode.fill(1);
  mode.fifo.fill(1);
  WriteServer(5, mode);
  // Server 5's short TransmissionMode does not skip it. As the checks below show, its mode and
  // fifo both end up 0, and one event naming COM15 is logged.
  WriteBinary(ParametersKey() + "\\Server5", "TransmissionMode", {1, 1, 1});  // falls back to 0
  StartDriver();
  EXPECT_EQ(4u, LogCount(kEventRegistryUnreadable));
  for (int com : {11, 12, 13, 14}) EXPECT_FALSE(HasCom(com)) << com;
  ASSERT_TRUE(HasCom(15));
  EXPECT_EQ(0, Port(15)->config.transmission_mode);
  EXPECT_EQ(0, Port(15)->config.fifo);
  EXPECT_EQ(1u, LogCount(0x6007000C, "COM15"));
}

TEST_F(DriverStartTest, MissingServerKeysAreLoggedAndTheCountIsCapped) {
  // Servers 0xFFFFFFFF is capped at kMaxServers. Only Server2 exists, so each other index up to
  // the cap logs once, kMaxServers − 1 logs in all.
  WriteParameters(0xFFFFFFFF, 0);
  WriteServer(2, Server({{0, 2}}));
  StartDriver();
  EXPECT_TRUE(HasCom(2));
  EXPECT_EQ(lvdrv::kMaxServers - 1, LogCount(kEventRegistryUnreadable));
}

TEST_F(DriverStartTest, OutOfMemoryWhileReadingMakesNoPorts) {
  WriteParameters(1, 1);
  WriteServer(1, Server({{0, 2}}));
  // With pool allocation failing, reading stops with one no-memory log and no port.
  lvdrv::kernel::ArmFailPoint(lvdrv::kernel::FailPoint::kPoolAllocate);
  StartDriver();
  EXPECT_EQ(1u, LogCount(lvdrv::kEventRegistryNoMemory));
  EXPECT_FALSE(HasCom(2));
}

TEST_F(DriverStartTest, SerialCommFollowsTheDevices) {
  WriteParameters(1, 2);
  WriteServer(1, Server({{0, 1}, {1, 2}}));
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, lvdrv::kSerialCommKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                           nullptr, &key, nullptr));
  const char* serial = "COM1";
  // The length 5 includes the terminating NUL of "COM1".
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "\\Device\\Serial0", 0, REG_SZ, reinterpret_cast<const BYTE*>(serial), 5));
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "LVdrv9", 0, REG_SZ, reinterpret_cast<const BYTE*>("COM9"), 5));
  RegCloseKey(key);
  // This drops the stale LVdrv9 entry. The foreign \Device\Serial0 entry stays, as the map below
  // shows.
  lvdrv::ConfigRemoveStaleDeviceMap();  // as lvdrvd does before the driver starts
  StartDriver();
  auto map = SerialComm();
  EXPECT_EQ((std::map<std::string, std::string>{{"\\Device\\Serial0", "COM1"}, {"LVdrv1", "COM1"}, {"LVdrv2", "COM2"}}),
            map);
  // Removing COM2 drops its LVdrv2 entry, adding COM30 writes LVdrv30, and stopping the driver
  // removes every LVdrv entry but leaves the foreign one.
  ASSERT_EQ(STATUS_SUCCESS, RemovePort(2));
  EXPECT_EQ(0u, SerialComm().count("LVdrv2"));
  ASSERT_EQ(STATUS_SUCCESS, AddPort(Loopback(0, 1), 4, 30));
  EXPECT_EQ("COM30", SerialComm()["LVdrv30"]);
  StopDriver();
  EXPECT_EQ((std::map<std::string, std::string>{{"\\Device\\Serial0", "COM1"}}), SerialComm());
}

TEST_F(DriverStartTest, HostNameComesFromTheStoreWhenPresent) {
  StartDriver();
  std::string host = globals().host_name;
  // With no ComputerName in the store, the host name still fits in 31 characters.
  EXPECT_LE(host.size(), 31u);
  StopDriver();
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS,
            RegCreateKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\ComputerName\\ActiveComputerName",
                            0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
  // The 9 bytes include the NUL of "TESTHOST".
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "ComputerName", 0, REG_SZ, reinterpret_cast<const BYTE*>("TESTHOST"), 9));
  RegCloseKey(key);
  StartDriver();
  EXPECT_EQ("TESTHOST", globals().host_name);
}

TEST_F(DriverStartTest, WithoutTheTransportTheDriverDoesNotLoad) {
  lvdrv::kernel::ArmFailPoint(lvdrv::kernel::FailPoint::kTransport);
  // A local DriverObject, not driver_, so TearDown's StopDriver does not touch it. Its context
  // stays null on failure.
  lvdrv::kernel::DriverObject driver;
  driver.error_log = &log_;
  EXPECT_EQ(STATUS_INSUFFICIENT_RESOURCES, lvdrv::DriverEntry(driver, lvdrv::kServiceRegistryPath));
  EXPECT_EQ(1u, LogCount(lvdrv::kEventNoTransport));
  EXPECT_EQ(0u, LogCount(lvdrv::kEventStarted, "Ver 1.0"));
  EXPECT_EQ(nullptr, driver.context);
  EXPECT_EQ(0u, driver.objects.DeviceCount());
}

TEST_F(DriverStartTest, WithoutTheControlDeviceThePortsAreStillMade) {
  WriteParameters(1, 1);
  WriteServer(1, Server({{0, 2}}));
  // The first device made is the control device, so only it fails. The port is still made, while
  // opening \\.\Lvdrvadm finds no such name.
  lvdrv::kernel::ArmFailPoint(lvdrv::kernel::FailPoint::kCreateDevice);  // the first device made
  StartDriver();
  EXPECT_TRUE(HasCom(2));
  EXPECT_FALSE(driver_->objects.HasLink("\\DosDevices\\LVdrvAdm"));
  NTSTATUS status = STATUS_SUCCESS;
  EXPECT_EQ(INVALID_HANDLE_VALUE, lv::devio::RawOpen("\\\\.\\Lvdrvadm", status));
  EXPECT_EQ(STATUS_OBJECT_NAME_NOT_FOUND, status);
}

TEST_F(DriverStartTest, UnloadRemovesEveryDevice) {
  WriteParameters(1, 3, 1, 7);
  WriteServer(1, Server({{0, 1}, {1, 2}, {2, 3}}));
  StartDriver();
  // The fourth value written by WriteParameters becomes the driver's open_timeout.
  EXPECT_EQ(7u, globals().open_timeout);
  EXPECT_EQ(4u, driver_->objects.DeviceCount());
  StopDriver();
  // Unload removes the three ports and the control device, its link and every SerialComm entry the
  // driver wrote.
  EXPECT_EQ(0u, driver_->objects.DeviceCount());
  EXPECT_FALSE(driver_->objects.HasLink("\\DosDevices\\LVdrvAdm"));
  EXPECT_TRUE(SerialComm().empty());
}

}  // namespace
}  // namespace lvdrvtest
