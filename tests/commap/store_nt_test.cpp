/*
 * Tests the NT form of the COM mapping store. WriteComMappingNt writes each server as binary
 * values under kNtParametersKey\ServerN and writes win.ini [Ports] lines. ReadComMappingNt reads
 * those keys back into a _SVRCOMINFO table through the FakeModels lookup, and it writes default
 * [Ports] lines for enabled ports whose line is missing. Whole results are compared with fixture
 * files. Narrower checks cover the 16-byte binaries, the reader skipping keys it cannot use, stale
 * COM numbers, parameters the writer keeps, and the statuses returned when the write fails.
 */
#include "lvadmin/commap/store_nt.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "lvadmin/commap/registry_values.h"
#include "platform/profile/profile.h"
#include "tests/commap/commap_env.h"
#include "tests/commap/commap_fakes.h"
#include "tests/commap/store_test_util.h"
#include "tests/support/temp_store.h"

using namespace lv::commap;
using namespace commap_test;

namespace {

std::vector<_SVRCOMINFO> FiveServers() {
  std::vector<_SVRCOMINFO> table;
  // Server i is 10.0.0.i with its one port on COMi. For example, i = 3 gives 0x0A000003 on COM3.
  for (uint32_t i = 1; i <= 5; ++i) table.push_back(Server(0x0A000000 + i, kOnePort, {static_cast<int>(i)}));
  return table;
}

// Three servers with disabled ports, both modes, COM256 and a 16-port model.
std::vector<_SVRCOMINFO> ThreeServers() {
  // A COM number is one byte in COMNO, so 256 is stored as 0 and read back as com_index 255.
  _SVRCOMINFO first = Server(0x0A000005, kFourPorts, {5, 6, 7, 256});
  first.ports[1].mode = 1;
  first.ports[1].fifo = 1;
  // Port 3 is disabled. Its PortFlag byte is 0, but its COMNO byte still holds 7.
  first.ports[2].enabled = 0;
  _SVRCOMINFO second = Server(0xC0A80114, kOnePort, {3});
  // These indexes make the line "19200,e,7,2 ,x", as kWritten in the win.ini test shows.
  second.ports[0].baud_index = 13;
  second.ports[0].parity = 2;
  second.ports[0].data_bits = 2;
  second.ports[0].stop_bits = 2;
  second.ports[0].flow = 2;
  _SVRCOMINFO third = Server(0x0A000007, kOnePort, {9});
  third.ports[0].enabled = 0;
  return {first, second, third};
}

std::vector<BYTE> Binary(const char* server, const char* name) {
  RegHandle key = RegHandle::Open(HKEY_LOCAL_MACHINE, std::string(kNtParametersKey) + "\\" + server);
  // A missing value reads as the single byte 0xEE, so the comparison fails instead of matching an
  // empty vector.
  return QueryBinary(key.get(), name).value_or(std::vector<BYTE>{0xEE});
}

std::string PortsLine(const char* key) {
  char buffer[128] = {};
  GetProfileStringA("Ports", key, "<none>", buffer, sizeof buffer);
  return buffer;
}

class StoreNt : public ::testing::Test {
 protected:
  lvtest::ScopedStore store_;
  FakeModels models_;
};

}  // namespace

TEST_F(StoreNt, ThreeServersAfterFiveMatchTheFixture) {
  ASSERT_TRUE(WriteComMappingNt(FiveServers()).ok());
  ASSERT_TRUE(WriteComMappingNt(ThreeServers()).ok());
  // The fixture fixes what remains of the five-server table once the three-server table has
  // replaced it.
  EXPECT_EQ(MachineHive(), Fixture("nt_three_after_five.reg", MachineHive()));
  EXPECT_EQ(WinIni(), Fixture("nt_three_after_five.ini", WinIni()));
}

TEST_F(StoreNt, BinariesCarryEveryPortAndComTwoFiftySixAsZero) {
  ASSERT_TRUE(WriteComMappingNt(ThreeServers()).ok());
  // Every binary holds 16 positions, even for a four-port model. Positions past port_count hold 0,
  // except in COMNO, where they hold 1.
  EXPECT_EQ(Binary("Server1", "PortFlag"), (std::vector<BYTE>{1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Binary("Server1", "COMNO"), (std::vector<BYTE>{5, 6, 7, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(Binary("Server1", "TransmissionMode"), (std::vector<BYTE>{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Binary("Server1", "FIFO"), (std::vector<BYTE>{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  _SVRCOMINFO table[512];
  ASSERT_EQ(ReadComMappingNt(table, models_), 3);
  // COMNO 0 comes back as com_index 255, which is COM256.
  EXPECT_EQ(table[0].ports[3].com_index, 255);
  EXPECT_EQ(table[0].ports[2].enabled, 0);
  EXPECT_EQ(table[0].ports[2].com_index, 6);
  EXPECT_EQ(table[0].ports[1].mode, 1);
  // reach_ip is kept in network order, hence the htonl of the host-order value.
  EXPECT_EQ(table[0].info.reach_ip, htonl(0x0A000005));
  EXPECT_EQ(table[1].ports[0].baud_index, 13);
  EXPECT_EQ(table[1].ports[0].flow, 2);
  EXPECT_EQ(table[0].port_count, 4);
}

// Server1 fails on its 15-byte PortFlag and Server3 fails on its unknown HWID. Only Server2 is
// left, and it fills table[0], so the rows read are packed with no gaps.
TEST_F(StoreNt, ReaderSkipsKeysWithBadOrMissingValues) {
  ASSERT_TRUE(WriteComMappingNt(ThreeServers()).ok());
  {
    RegHandle server = RegHandle::Open(HKEY_LOCAL_MACHINE, std::string(kNtParametersKey) + "\\Server1", KEY_ALL_ACCESS);
    BYTE fifteen[15] = {};
    // The value is one byte short of the 16 the writer stores.
    ASSERT_EQ(RegSetValueExA(server.get(), "PortFlag", 0, REG_BINARY, fifteen, 15), ERROR_SUCCESS);
    RegHandle third = RegHandle::Open(HKEY_LOCAL_MACHINE, std::string(kNtParametersKey) + "\\Server3", KEY_ALL_ACCESS);
    RegWriter writer;
    writer.Dword(third.get(), "HWID", 0x4200);  // a model the table does not hold
  }
  _SVRCOMINFO table[512];
  ASSERT_EQ(ReadComMappingNt(table, models_), 1);
  EXPECT_EQ(table[0].info.reach_ip, htonl(0xC0A80114));
}

TEST_F(StoreNt, MissingKeyReadsAsMinusOne) {
  _SVRCOMINFO table[4];
  // The NT reader returns -1 when the key is missing, while ReadComMapping in the 9x test returns
  // 0.
  EXPECT_EQ(ReadComMappingNt(table, models_), -1);
}

// A 1-port server's unused positions hold COMNO 1..., and the first has a
// stale number: the reader must not invent win.ini lines for them.
TEST_F(StoreNt, ReaderStaysWithinThePortCount) {
  _SVRCOMINFO server = Server(0x0A000005, kOnePort, {4});
  // Position 1 is past the one-port count but holds a stale COM256.
  server.ports[1].com_index = 255;
  ASSERT_TRUE(WriteComMappingNt({&server, 1}).ok());
  // A null value deletes the COM4: line, so the reader has to recreate it.
  ASSERT_TRUE(WriteProfileStringA("Ports", "COM4:", nullptr));
  _SVRCOMINFO table[2];
  ASSERT_EQ(ReadComMappingNt(table, models_), 1);
  // The reader's default line has no trailing blank, while FormatPortsLine writes "9600,n,8,1 ".
  // The missing blank shows that the reader wrote this line.
  EXPECT_EQ(PortsLine("COM4:"), "9600,n,8,1");
  // No line is made for the stale COM256, or for COM1 from the unused COMNO bytes, which hold 1.
  EXPECT_EQ(PortsLine("COM256:"), "<none>");
  EXPECT_EQ(PortsLine("COM1:"), "<none>");
}

// A disabled port whose stale number another port now owns must not
// overwrite the owner's settings.
TEST_F(StoreNt, DisabledPortLeavesTheOwnersLineAlone) {
  _SVRCOMINFO owner = Server(0x0A000005, kOnePort, {5});
  // Baud index 16 gives "115200,n,8,1 ".
  owner.ports[0].baud_index = 16;
  _SVRCOMINFO stale = Server(0x0A000006, kFourPorts, {5, 8});
  // Both ports of the second server are disabled. Its first port still names COM5, which the first
  // server owns.
  stale.ports[0].enabled = 0;
  stale.ports[1].enabled = 0;
  std::vector<_SVRCOMINFO> table = {owner, stale};
  ASSERT_TRUE(WriteComMappingNt(table).ok());
  EXPECT_EQ(PortsLine("COM5:"), "115200,n,8,1 ");
  EXPECT_EQ(PortsLine("COM8:"), "9600,n,8,1 ");  // nobody else holds COM8: written
}

TEST_F(StoreNt, SessionRecoveryIsKeptWhenPresent) {
  RegHandle parameters = RegHandle::Create(HKEY_LOCAL_MACHINE, kNtParametersKey);
  RegWriter writer;
  writer.Dword(parameters.get(), "SessionRecovery", 0);
  writer.Dword(parameters.get(), "OpenTimeOut", 7);
  parameters.Close();
  ASSERT_TRUE(WriteComMappingNt(ThreeServers()).ok());
  parameters = RegHandle::Open(HKEY_LOCAL_MACHINE, kNtParametersKey);
  EXPECT_EQ(QueryDword(parameters.get(), "SessionRecovery"), 0u);
  EXPECT_EQ(QueryDword(parameters.get(), "OpenTimeOut"), 7u);
  // For port counts 4, 1 and 1, Ports reads 4 and Servers reads 3.
  EXPECT_EQ(QueryDword(parameters.get(), "Ports"), 4u);
  EXPECT_EQ(QueryDword(parameters.get(), "Servers"), 3u);
}

TEST_F(StoreNt, UnwritableWinIniIsReported) {
  // A directory where win.ini belongs makes the profile write fail.
  ASSERT_EQ(mkdir(lv::profile::WinIniPath().c_str(), 0700), 0);
  StoreResult result = WriteComMappingNt(ThreeServers());
  EXPECT_EQ(result.status, StoreStatus::kWriteFailed);
  EXPECT_FALSE(result.detail.empty());
}

TEST_F(StoreNt, UnreadableHiveMeansNothingWritten) {
  // A directory where the hive file belongs keeps the key from being created.
  ASSERT_TRUE(lv::os::EnsurePrivateDir(lv::os::StoreRoot() + "/registry/HKEY_LOCAL_MACHINE.reg"));
  StoreResult result = WriteComMappingNt(ThreeServers());
  EXPECT_EQ(result.status, StoreStatus::kKeyNotCreatable);
}
