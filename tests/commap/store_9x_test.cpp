#include "lvadmin/commap/store_9x.h"

#include <gtest/gtest.h>

#include <set>

#include "lvadmin/commap/com_store.h"
#include "lvadmin/commap/registry_values.h"
#include "tests/commap/commap_env.h"
#include "tests/commap/commap_fakes.h"
#include "tests/commap/store_test_util.h"
#include "tests/support/temp_store.h"

using namespace lv::commap;
using namespace commap_test;

namespace {

// A 4-port server with a disabled port between enabled ones, and a 1-port one.
std::vector<_SVRCOMINFO> FirstTable() {
  _SVRCOMINFO four = Server(0x0A000005, kFourPorts, {5, 6, 7, 8});
  four.ports[1].enabled = 0;
  four.ports[2].mode = 1;
  _SVRCOMINFO one = Server(0x0A000009, kOnePort, {3});
  return {four, one};
}

// The 4-port server kept with port 2 enabled and port 4 moved from COM8 to
// COM9; the 1-port server removed; a new server takes COM8.
std::vector<_SVRCOMINFO> SecondTable() {
  _SVRCOMINFO four = Server(0x0A000005, kFourPorts, {5, 6, 7, 9});
  four.ports[2].mode = 1;
  four.ports[3].baud_index = 14;
  _SVRCOMINFO added = Server(0x0A00000A, kOnePort, {8});
  return {four, added};
}

std::optional<std::string> SerialComm(const char* name) {
  RegHandle map = RegHandle::Open(HKEY_LOCAL_MACHINE, kSerialCommKey);
  return QueryString(map.get(), name);
}

std::optional<std::string> PortDriver(const char* server, const char* port) {
  RegHandle key =
      RegHandle::Open(HKEY_LOCAL_MACHINE, std::string(k9xParametersKey) + "\\" + server + "\\" + port);
  return QueryString(key.get(), "PortDriver");
}

class Store9x : public ::testing::Test {
 protected:
  lvtest::ScopedStore store_;
  ScopedOsClass nine_x_{1};
  FakeModels models_;
};

}  // namespace

TEST_F(Store9x, FirstWriteMatchesTheFixture) {
  ASSERT_TRUE(WriteComMapping(FirstTable(), {}).ok());
  EXPECT_EQ(MachineHive(), Fixture("nine_x_first.reg", MachineHive()));
  EXPECT_EQ(HardwareHive(), Fixture("nine_x_first_hardware.reg", HardwareHive()));
}

TEST_F(Store9x, DifferenceMatchesTheFixture) {
  ASSERT_TRUE(WriteComMapping(FirstTable(), {}).ok());
  ASSERT_TRUE(WriteComMapping(SecondTable(), FirstTable()).ok());
  EXPECT_EQ(MachineHive(), Fixture("nine_x_second.reg", MachineHive()));
  EXPECT_EQ(HardwareHive(), Fixture("nine_x_second_hardware.reg", HardwareHive()));
  EXPECT_EQ(WinIni(), Fixture("nine_x_second.ini", WinIni()));
}

// A disabled port keeps its own device-entry number, so the next port
// never shares it, and enabling it later creates its own entry.
TEST_F(Store9x, EveryPortHasItsOwnDeviceEntry) {
  ASSERT_TRUE(WriteComMapping(FirstTable(), {}).ok());
  std::set<std::string> names;
  for (const char* port : {"Port0000", "Port0001", "Port0002", "Port0003"}) {
    names.insert(PortDriver("Server1", port).value_or("missing"));
  }
  names.insert(PortDriver("Server2", "Port0000").value_or("missing"));
  EXPECT_EQ(names.size(), 5u);
  EXPECT_FALSE(names.count("missing"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, std::string("Enum\\Root\\") + *PortDriver("Server1", "Port0001")));

  ASSERT_TRUE(WriteComMapping(SecondTable(), FirstTable()).ok());
  RegHandle entry =
      RegHandle::Open(HKEY_LOCAL_MACHINE, std::string("Enum\\Root\\") + *PortDriver("Server1", "Port0001"));
  EXPECT_EQ(QueryString(entry.get(), "PortName"), "COM6");
}

// The kept server gave up COM8 and an added server took it: the value must
// stay listed.
TEST_F(Store9x, NumberMovedToAnAddedServerStaysInTheSerialMap) {
  ASSERT_TRUE(WriteComMapping(FirstTable(), {}).ok());
  ASSERT_TRUE(WriteComMapping(SecondTable(), FirstTable()).ok());
  EXPECT_EQ(SerialComm("COM8"), "COM8");
  EXPECT_EQ(SerialComm("COM9"), "COM9");
  EXPECT_FALSE(SerialComm("COM3"));
}

TEST_F(Store9x, ReaderReturnsWhatWasWritten) {
  ASSERT_TRUE(WriteComMapping(FirstTable(), {}).ok());
  ASSERT_TRUE(WriteComMapping(SecondTable(), FirstTable()).ok());
  _SVRCOMINFO table[512];
  ASSERT_EQ(ReadComMapping(table, models_), 2);
  const auto expected = SecondTable();
  for (int server = 0; server < 2; ++server) {
    EXPECT_EQ(table[server].info.reach_ip, expected[server].info.reach_ip);
    EXPECT_EQ(table[server].port_count, expected[server].port_count);
    for (int port = 0; port < expected[server].port_count; ++port) {
      const ComMapPort& got = table[server].ports[port];
      const ComMapPort& want = expected[server].ports[port];
      EXPECT_EQ(got.com_index, want.com_index);
      EXPECT_EQ(got.enabled, want.enabled);
      EXPECT_EQ(got.mode, want.mode);
      EXPECT_EQ(got.baud_index, want.baud_index);
    }
  }
}

// A port key without all four values is not a port (it stays disabled), but
// the ports after it are still read; only a missing port key ends the server.
TEST_F(Store9x, APortWithAMissingValueDoesNotEndTheServer) {
  ASSERT_TRUE(WriteComMapping(FirstTable(), {}).ok());
  {
    RegHandle port = RegHandle::Open(HKEY_LOCAL_MACHINE, std::string(k9xParametersKey) + "\\Server1\\Port0000",
                                     KEY_ALL_ACCESS);
    ASSERT_EQ(RegDeleteValueA(port.get(), "FIFO"), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, (std::string(k9xParametersKey) + "\\Server1\\Port0003").c_str()),
              ERROR_SUCCESS);
  }
  _SVRCOMINFO table[4];
  ASSERT_EQ(ReadComMapping(table, models_), 2);
  EXPECT_EQ(table[0].ports[0].enabled, 0);  // incomplete
  EXPECT_EQ(table[0].ports[2].enabled, 1);
  EXPECT_EQ(table[0].ports[2].com_index, 6);
  EXPECT_EQ(table[0].ports[2].mode, 1);
  EXPECT_EQ(table[0].ports[2].baud_index, 12);
  EXPECT_EQ(table[0].ports[3].enabled, 0);  // its key is gone
}

TEST_F(Store9x, MissingKeyReadsAsZero) {
  _SVRCOMINFO table[2];
  EXPECT_EQ(ReadComMapping(table, models_), 0);
}

TEST_F(Store9x, RemovingEveryServerLeavesNoEntries) {
  ASSERT_TRUE(WriteComMapping(FirstTable(), {}).ok());
  ASSERT_TRUE(WriteComMapping({}, FirstTable()).ok());
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, std::string(k9xParametersKey) + "\\Server1"));
  RegHandle ports = RegHandle::Open(HKEY_LOCAL_MACHINE, k9xEnumPortsKey);
  DWORD entries = 99;
  if (ports) RegQueryInfoKeyA(ports.get(), &entries, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(!ports || entries == 0);
  EXPECT_FALSE(SerialComm("COM5"));
}
