// The COM Mapping view of the offscreen main window on a real program
// core, with the driver started in this process, its pty bridge and
// devsim's driver channels: Apply gives a port that pyserial opens and
// talks through; a changed rate and line format reach the device at the
// next open; Disable and Delete take the port away. And "/remove" empties
// the store without a word to the running driver.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTest>
#include <chrono>
#include <thread>

#include "devsim/channels/channel_server.h"
#include "lvadmin/commap/com_store.h"
#include "lvadmin/commap/registry_values.h"
#include "lvadmin/commap/store_nt.h"
#include "lvadmin/core/shared/address_text.h"
#include "lvadmin/core/texts/string_table.h"
#include "lvadmin/ui/forms/com_port_form.h"
#include "lvdrv/main/event_codes.h"
#include "lvdrv/ptybridge/bridge.h"
#include "platform/profile/profile.h"
#include "tests/com_view/com_view_fakes.h"
#include "tests/com_view/com_view_window.h"
#include "tests/lvdrv/driver_fixture.h"
#include "tests/lvdrv/python_serial.h"

namespace lv::ui {
namespace {

using Clock = std::chrono::steady_clock;
using devsim::channels::ChannelServer;
using devsim::channels::CommandRecord;
using lvdrvtest::HavePyserial;
using lvdrvtest::RunPython;
using std::chrono::milliseconds;

std::string Text(int number) { return std::string(core::BuiltinText(number)); }

std::string DottedAddress(DWORD address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

bool LinkExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Waits until the link is there (or gone); false when the limit passed.
bool WaitForLink(const std::string& path, bool present, milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (LinkExists(path) != present) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return true;
}

std::optional<DWORD> StoredServers() {
  commap::RegHandle parameters = commap::RegHandle::Open(HKEY_LOCAL_MACHINE, commap::kNtParametersKey);
  if (!parameters) return std::nullopt;
  return commap::QueryDword(parameters.get(), "Servers");
}

std::string PortsLine(int com) {
  char buffer[128] = {};
  GetProfileStringA("Ports", ("COM" + std::to_string(com) + ":").c_str(), "<none>", buffer, sizeof buffer);
  return buffer;
}

class ComViewDriverTest : public test::ComViewWindowFixture<lvdrvtest::DriverFixture> {
 protected:
  void TearDown() override {
    CloseWindow();
    if (bridge_) bridge_->Stop();
    bridge_.reset();
    DriverFixture::TearDown();
    server_.reset();
  }

  // The device server with one modelled serial port at 127.s.60.n, the
  // driver with its bridge and the main window on the COM Mapping view;
  // false when the device server cannot listen (its ports lie below 1024).
  bool Start(int n) {
    address_ = lvdrvtest::Loopback(60, n);
    devsim::channels::SerialOptions serial;
    serial.paced = false;
    server_ = std::make_unique<ChannelServer>(devsim::channels::ChannelOptions{address_, false, {}, false, serial});
    if (!lvdrvtest::StartChannels(*server_, skipped_)) return false;
    lvdrvtest::WriteParameters(0, 0, 1, 1);
    StartDriver();
    bridge_ = std::make_unique<lvdrv::ptybridge::Bridge>(*driver_);
    std::string error;
    EXPECT_TRUE(bridge_->Start(error)) << error;
    ShowComView();
    return true;
  }

  void SelectOnlyRow(int index) {
    ComView()->clearSelection();
    ComView()->topLevelItem(index)->setSelected(true);
  }

  // Add in the dialog's manual mode (the first model: one port), then
  // Apply with Yes: 110.
  void AddAndApply() {
    AddByAddress(DottedAddress(address_));
    ASSERT_EQ(ComView()->topLevelItemCount(), 1);
    EXPECT_EQ(ComView()->topLevelItem(0)->text(4), "COM1");
    ApplyYes();
  }
  void ApplyYes() {
    boxes.shown.clear();
    Trigger("m_com_apply");
    ASSERT_GE(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown.front().text, Text(101));
    EXPECT_EQ(boxes.Last(), Text(110));
  }
  std::string Link() const { return lvdrv::ptybridge::Bridge::LinkFolder() + "/COM1"; }

  DWORD address_ = 0;
  std::unique_ptr<ChannelServer> server_;
  std::unique_ptr<lvdrv::ptybridge::Bridge> bridge_;
  std::string skipped_;
};

#define START_OR_SKIP(n)                                                                              \
  do {                                                                                                \
    if (!Start(n)) GTEST_SKIP() << "devsim's driver channels (TCP 950..981) cannot listen: " << skipped_; \
  } while (0)

TEST_F(ComViewDriverTest, ApplyGivesAPortPyserialTalksThrough) {
  if (!HavePyserial()) GTEST_SKIP() << "python3-serial (pyserial) is not installed for /usr/bin/python3";
  START_OR_SKIP(1);
  AddAndApply();
  // The store, win.ini and the running driver.
  EXPECT_EQ(StoredServers(), 1u);
  commap::RegHandle server1 =
      commap::RegHandle::Open(HKEY_LOCAL_MACHINE, std::string(commap::kNtParametersKey) + "\\Server1");
  ASSERT_TRUE(server1);
  EXPECT_EQ(commap::QueryDword(server1.get(), "IPAddress"), address_);
  EXPECT_EQ(PortsLine(1), "9600,n,8,1 ");
  EXPECT_NE(Port(1), nullptr);
  EXPECT_TRUE(WaitForLink(Link(), true, milliseconds(1000))) << Link();

  int code = 0;
  const std::string out = RunPython(lvdrvtest::EchoProgram(Link(), 9600), code);
  EXPECT_EQ(0, code) << out;
  EXPECT_EQ("echoed\n", out);
  // The message log has the added port.
  form_->MessageTimerTick();
  auto* log = form_->findChild<QTreeWidget*>("m_msg_view");
  ASSERT_NE(log, nullptr);
  ASSERT_GE(log->topLevelItemCount(), 1);
}

TEST_F(ComViewDriverTest, A19200SevenEvenSettingReachesTheDeviceAtTheNextOpen) {
  if (!HavePyserial()) GTEST_SKIP() << "python3-serial (pyserial) is not installed for /usr/bin/python3";
  START_OR_SKIP(2);
  AddAndApply();
  SelectOnlyRow(0);
  test::WhenModal<ComPortForm>([](ComPortForm& dialog) {
    dialog.m_baud_box->setCurrentText("19200");
    dialog.m_databits_box->setCurrentText("7");
    dialog.m_parity_box->setCurrentText("Even");
    dialog.m_ok->click();
  });
  Trigger("m_com_set");
  EXPECT_EQ(ComView()->topLevelItem(0)->text(6), "19200, Even, 7, 1, None");
  ApplyYes();
  EXPECT_EQ(PortsLine(1), "19200,e,7,1 ");
  ASSERT_TRUE(WaitForLink(Link(), true, milliseconds(1000)));

  int code = 0;
  const std::string out = RunPython(
      "import serial\n"
      "port = serial.Serial('" + Link() + "', 19200, timeout=10)\n"
      "port.write(b'x')\n"
      "print('echoed' if port.read(1) == b'x' else 'no echo')\n"
      "port.close()\n",
      code);
  EXPECT_EQ("echoed\n", out);
  EXPECT_TRUE(server_->Serial(1)->WaitForRecord(
      [](const CommandRecord& r) {
        return r.after.baud_rate == 19200 && r.after.Line().data_bits == 7 && r.after.Line().parity == 'E';
      },
      milliseconds(10000)));
}

TEST_F(ComViewDriverTest, DisableThenDeleteTakeThePortAway) {
  START_OR_SKIP(3);
  AddAndApply();
  ASSERT_TRUE(WaitForLink(Link(), true, milliseconds(1000)));
  SelectOnlyRow(0);
  Trigger("m_com_disable");
  EXPECT_EQ(ComView()->topLevelItem(0)->text(4), "(Disabled)");
  ApplyYes();
  EXPECT_EQ(Port(1), nullptr);
  EXPECT_TRUE(WaitForLink(Link(), false, milliseconds(1000)));
  EXPECT_EQ(StoredServers(), 1u);  // the server stays, its port disabled

  SelectOnlyRow(0);
  Trigger("m_com_del");
  EXPECT_EQ(ComView()->topLevelItemCount(), 0);
  ApplyYes();
  EXPECT_EQ(StoredServers(), 0u);
}

// "/remove" needs no device server: the driver makes its ports without
// connecting.
TEST_F(ComViewDriverTest, RemoveEmptiesTheStoreWithoutARequestAndARestartedDriverHasNoPorts) {
  std::vector<_SVRCOMINFO> table(2);
  for (int i = 0; i < 2; ++i) {
    _SVRCOMINFO& entry = table[static_cast<std::size_t>(i)];
    entry.info.dev_id = 0x80007200;
    entry.info.dev_type = 0x7219;
    entry.info.reach_ip = commap::ReachIpFromNumber(lvdrvtest::Loopback(61, i + 1));
    entry.port_count = 1;
    entry.ports[0] = commap::DefaultMappedPort(static_cast<uint16_t>(2 + i));  // COM3, COM4
  }
  ASSERT_TRUE(commap::WriteComMapping(table, {}).ok());
  StartDriver();
  ASSERT_NE(Port(3), nullptr);
  ASSERT_NE(Port(4), nullptr);

  std::string reason;
  ASSERT_TRUE(RemoveAllComMappings(&reason)) << reason;
  EXPECT_EQ(StoredServers(), 0u);
  commap::RegHandle parameters = commap::RegHandle::Open(HKEY_LOCAL_MACHINE, commap::kNtParametersKey);
  EXPECT_FALSE(commap::KeyExists(parameters.get(), "Server1"));
  EXPECT_FALSE(commap::KeyExists(parameters.get(), "Server2"));
  // Nothing reached the running driver: its ports are still there.
  EXPECT_NE(Port(3), nullptr);
  EXPECT_NE(Port(4), nullptr);
  EXPECT_EQ(LogCount(lvdrv::kEventPortRemoved), 0u);

  StopDriver();
  StartDriver();
  EXPECT_EQ(Port(3), nullptr);
  EXPECT_EQ(Port(4), nullptr);
  EXPECT_TRUE(lvdrvtest::SerialComm().empty());
}

}  // namespace
}  // namespace lv::ui
