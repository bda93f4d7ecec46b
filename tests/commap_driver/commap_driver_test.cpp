// The administrator's mapping and the driver, joined: what Apply sends
// reaches the control device and makes or removes COM devices, and what the
// mapping writes to the store is what the driver builds its ports from.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>

#include "lvadmin/commap/com_map_types.h"
#include "lvadmin/commap/com_store.h"
#include "lvadmin/commap/core_model_lookup.h"
#include "lvadmin/commap/driver_control_win32.h"
#include "lvadmin/commap/mapping_diff.h"
#include "lvdrv/main/event_codes.h"
#include "lvdrv/ptybridge/bridge.h"
#include "platform/win32/devio_raw.h"
#include "tests/lvdrv/driver_fixture.h"
#include "tests/lvdrv/process_figures.h"
#include "tests/lvdrv/scoped_file_limit.h"

namespace {

using lv::commap::ComEntries;
using lvdrvtest::Loopback;

// An LV-7210S (one serial port) at the given driver address.
std::unique_ptr<_SVRCOMINFO> Server(DWORD address, int com_number, bool enabled = true) {
  auto entry = std::make_unique<_SVRCOMINFO>();
  entry->info.dev_id = 0x80007200;
  entry->info.dev_type = 0x7219;
  // The mapping keeps the reach address in network order, first octet first.
  const BYTE octets[4] = {static_cast<BYTE>(address >> 24), static_cast<BYTE>(address >> 16),
                          static_cast<BYTE>(address >> 8), static_cast<BYTE>(address)};
  std::memcpy(&entry->info.reach_ip, octets, 4);
  std::memcpy(&entry->info.dev_ip, octets, 4);
  entry->port_count = 1;
  for (auto& port : entry->ports) port.baud_index = 12, port.data_bits = 3;
  entry->ports[0].com_index = static_cast<uint16_t>(com_number - 1);
  entry->ports[0].enabled = enabled ? 1 : 0;
  return entry;
}

// Whether some SERIALCOMM value names the COM port (the driver's values are
// named after its devices; their data is the port's name).
bool InSerialMap(const std::string& com) {
  for (const auto& [name, data] : lvdrvtest::SerialComm()) {
    if (data == com) return true;
  }
  return false;
}

ComEntries One(std::unique_ptr<_SVRCOMINFO> entry) {
  ComEntries entries;
  entries.push_back(std::move(entry));
  return entries;
}

class CommapDriverTest : public lvdrvtest::DriverFixture {
 protected:
  void SetUp() override {
    lvdrvtest::WriteParameters(0, 0);
    StartDriver();
  }
  lv::commap::DiffResult Apply(const ComEntries& committed, const ComEntries& working) {
    return lv::commap::DiffComMapping(committed, working, {nullptr, &driver_control_});
  }
  lv::commap::Win32DriverControl driver_control_;
};

TEST_F(CommapDriverTest, ApplyAddsMovesAndRemovesComDevices) {
  const DWORD address = Loopback(3, 1);
  ComEntries none;
  ComEntries com5 = One(Server(address, 5));
  auto added = Apply(none, com5);
  EXPECT_TRUE(added.changed);
  EXPECT_TRUE(added.failures.empty());
  EXPECT_NE(Port(5), nullptr);
  EXPECT_TRUE(InSerialMap("COM5"));

  ComEntries com6 = One(Server(address, 6));
  auto moved = Apply(com5, com6);
  EXPECT_TRUE(moved.failures.empty());
  EXPECT_EQ(Port(5), nullptr);
  EXPECT_NE(Port(6), nullptr);

  ComEntries disabled = One(Server(address, 6, false));
  auto removed = Apply(com6, disabled);
  EXPECT_TRUE(removed.failures.empty());
  EXPECT_EQ(Port(6), nullptr);
  EXPECT_TRUE(lvdrvtest::SerialComm().empty());
}

TEST_F(CommapDriverTest, ARequestTheDriverRefusesIsReportedByName) {
  const DWORD address = Loopback(3, 2);
  ComEntries none;
  ComEntries com7 = One(Server(address, 7));
  ASSERT_TRUE(Apply(none, com7).failures.empty());
  // Adding the same COM number again (the committed copy is stale) is refused.
  auto again = Apply(none, com7);
  ASSERT_EQ(again.failures.size(), 1u);
  EXPECT_TRUE(again.failures[0].add);
  EXPECT_EQ(again.failures[0].com, 7u);
  EXPECT_EQ(again.failures[0].result, lv::commap::ControlResult::kDriverRefused);
}

// A port a program holds open is not removed, and the driver says why: the
// mapping learns it is in use (not merely refused). Once closed, it goes.
TEST_F(CommapDriverTest, RemovingAPortAProgramHoldsOpenIsRefusedAsInUse) {
  const DWORD address = Loopback(3, 4);
  devsim::channels::ChannelServer device({address, false, {}, false});
  std::string error;
  if (!lvdrvtest::StartChannels(device, error)) GTEST_SKIP() << error;
  ComEntries none;
  ComEntries com5 = One(Server(address, 5));
  ASSERT_TRUE(Apply(none, com5).failures.empty());
  NTSTATUS status = STATUS_SUCCESS;
  HANDLE program = lv::devio::RawOpen("\\\\.\\COM5", status);
  ASSERT_NE(INVALID_HANDLE_VALUE, program) << std::hex << status;
  auto refused = Apply(com5, none);
  ASSERT_EQ(refused.failures.size(), 1u);
  EXPECT_EQ(refused.failures[0].result, lv::commap::ControlResult::kPortInUse);
  EXPECT_NE(Port(5), nullptr);
  CloseHandle(program);
  EXPECT_TRUE(Apply(com5, none).failures.empty());
  EXPECT_EQ(Port(5), nullptr);
}

// With the pty bridge serving the ports, an added port that cannot get its
// pty (a directory stands where its link goes) is reported as such.
TEST_F(CommapDriverTest, AnAddedPortWithoutItsPseudoTerminalIsReportedAsSuch) {
  lvdrv::ptybridge::Bridge bridge(*driver_);
  std::string error;
  ASSERT_TRUE(bridge.Start(error)) << error;
  ASSERT_EQ(0, ::mkdir((lvdrv::ptybridge::Bridge::LinkFolder() + "/COM6").c_str(), 0700));
  ComEntries none;
  auto added = Apply(none, One(Server(Loopback(3, 5), 6)));
  ASSERT_EQ(added.failures.size(), 1u);
  EXPECT_TRUE(added.failures[0].add);
  EXPECT_EQ(added.failures[0].result, lv::commap::ControlResult::kNoPseudoTerminal);
  EXPECT_NE(Port(6), nullptr);  // the port is there, for programs on the socket
  bridge.Stop();
}

// With the pty bridge serving the ports and an open-file limit that leaves
// room for a few ports only: Apply's adds go through while the driver has
// room; the next is refused whole (no device, link, device-map value or
// descriptor of it stays), named as such and in the driver's event log.
// The store stays writable, and removing a port makes room for the one
// refused, at once.
TEST_F(CommapDriverTest, AnAddedPortTheFileLimitLeavesNoRoomForIsRefusedWholeAndNamed) {
  lvdrv::ptybridge::Bridge bridge(*driver_);
  std::string error;
  ASSERT_TRUE(bridge.Start(error)) << error;
  auto link_there = [](int com) {
    struct stat st {};
    return ::lstat((lvdrv::ptybridge::Bridge::LinkFolder() + "/COM" + std::to_string(com)).c_str(), &st) == 0;
  };
  auto server = [](int com) { return One(Server(Loopback(3, com), com)); };
  ComEntries none;
  {
    // What is open now and room for a few ports more.
    const lvdrvtest::ScopedFileLimit limit(lvdrvtest::ReadProcessFigures().fds + 120);
    ASSERT_TRUE(limit.Set());
    int refused = 0;
    lvdrvtest::ProcessFigures before;
    lv::commap::DiffResult result;
    ::testing::internal::CaptureStderr();
    for (int com = 1; com <= 64 && refused == 0; ++com) {
      before = lvdrvtest::ReadProcessFigures();
      result = Apply(none, server(com));
      if (!result.failures.empty()) refused = com;
    }
    const lvdrvtest::ProcessFigures after = lvdrvtest::ReadProcessFigures();
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_GT(refused, 1) << "no port, or every port, fitted";
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_TRUE(result.failures[0].add);
    EXPECT_EQ(result.failures[0].result, lv::commap::ControlResult::kNoFileRoom);
    const std::string name = "COM" + std::to_string(refused);
    EXPECT_EQ(Port(static_cast<DWORD>(refused)), nullptr);
    EXPECT_FALSE(driver_->objects.HasLink("\\DosDevices\\" + name));
    EXPECT_FALSE(InSerialMap(name));
    EXPECT_FALSE(link_there(refused));
    EXPECT_EQ(before.FdsButSockets(), after.FdsButSockets());
    EXPECT_EQ(1u, LogCount(lvdrv::kEventPortNotMade, name));
    EXPECT_NE(said.find("lvdrvd: " + name + " is not served"), std::string::npos) << said;
    for (int com = 1; com < refused; ++com) EXPECT_TRUE(link_there(com)) << "COM" << com;

    std::vector<_SVRCOMINFO> rows;
    for (int com = 1; com < refused; ++com) rows.push_back(*server(com)[0]);
    EXPECT_TRUE(lv::commap::WriteComMapping(rows, {}).ok()) << "the store is not writable";

    ASSERT_TRUE(Apply(server(1), none).failures.empty());
    EXPECT_FALSE(link_there(1));
    EXPECT_TRUE(Apply(none, server(refused)).failures.empty());
    EXPECT_NE(Port(static_cast<DWORD>(refused)), nullptr);
    EXPECT_TRUE(link_there(refused));
  }
  bridge.Stop();
}

TEST_F(CommapDriverTest, WithoutTheDriverTheControlDeviceIsMissing) {
  StopDriver();
  ComEntries none;
  auto result = Apply(none, One(Server(Loopback(3, 3), 8)));
  ASSERT_EQ(result.failures.size(), 1u);
  EXPECT_EQ(result.failures[0].result, lv::commap::ControlResult::kNoControlDevice);
}

TEST_F(CommapDriverTest, TheDriverBuildsItsPortsFromTheStoreTheMappingWrites) {
  StopDriver();
  ComEntries table;
  table.push_back(Server(Loopback(4, 1), 3));
  table.push_back(Server(Loopback(4, 2), 256));      // stored as COMNO 0
  table.push_back(Server(Loopback(4, 3), 9, false));  // written, but no device
  std::vector<_SVRCOMINFO> rows;
  for (const auto& entry : table) rows.push_back(*entry);
  ASSERT_TRUE(lv::commap::WriteComMapping(rows, {}).ok());

  StartDriver();
  EXPECT_NE(Port(3), nullptr);
  EXPECT_NE(Port(256), nullptr);
  EXPECT_EQ(Port(9), nullptr);
  EXPECT_TRUE(InSerialMap("COM3"));
  EXPECT_TRUE(InSerialMap("COM256"));
  EXPECT_EQ(lvdrvtest::SerialComm().size(), 2u);

  // And the administrator reads back what it wrote.
  std::vector<_SVRCOMINFO> read(512);
  lv::commap::CoreModelLookup models;
  ASSERT_EQ(lv::commap::ReadComMapping(read, models), 3);
  EXPECT_EQ(read[1].ports[0].com_index, 255);
  EXPECT_EQ(read[2].ports[0].enabled, 0);
}

}  // namespace
