// The Server Monitor and the Port Monitor of the offscreen main window
// against devsim on loopback, through the real library, job queue and
// workers: targets added through the Add Device Servers dialog, rows that
// turn bold red when a device stops answering and black when it answers
// again (one event each, the alert box with its alarm), and the Port
// Monitor's serial texts read from the device, with an unchecked port not
// polled at all.
#include <arpa/inet.h>

#include <QTest>
#include <cstring>
#include <limits>

#include "lvadmin/ui/forms/add_devices_form.h"
#include "tests/ui/devsim_window_fixture.h"
#include "tests/ui/when_modal.h"

namespace lv::ui {
namespace {

constexpr int kWaitMs = 10000;

class DevsimMonitorTest : public test::DevsimWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartDevices(2));
    ShowWindow();
    // After the settings' load: a short period, the alert box with its
    // alarm, the default columns.
    core::ProgramSettings& settings = core.Settings();
    settings.SvrMonPeriod = 1;
    settings.PortMonPeriod = 1;
    settings.MonEventWindow = true;
    settings.MonMusic = true;
    settings.MonMusicFile = "alarm.wav";
    settings.SvrMonItems = {0, 2, 1, 3};
    form_->ServerMonitor().ShowColumns();
    Trigger("m_addsvr_action");  // the devices become known
    ASSERT_EQ(core.List().ManagedCount(), 2u);
  }
  void TearDown() override {
    // The settings of this test program's next start as they were.
    core.Settings().MonEventWindow = false;
    core.Settings().MonMusic = false;
    core.Settings().MonMusicFile.clear();
    DevsimWindowTest::TearDown();
  }
  std::uint32_t Address(int device) const { return engine_->Devices()[static_cast<std::size_t>(device)].addr; }
  // Add Target through the dialog, every listed device ticked.
  void AddBothDevices(const char* action) {
    test::WhenModal<AddDevicesForm>([](AddDevicesForm& dialog) {
      for (int r = 0; r < dialog.m_dslist->topLevelItemCount(); ++r) {
        dialog.m_dslist->topLevelItem(r)->setCheckState(0, Qt::Checked);
      }
      dialog.m_ok->click();
    });
    Trigger(action);
  }
  // The row of a device's target (of its first port).
  QTreeWidgetItem* RowOf(const char* view_name, int device) {
    auto* view = form_->findChild<QTreeWidget*>(view_name);
    const bool port = std::strcmp(view_name, "m_monp_view") == 0;
    for (int r = 0; r < view->topLevelItemCount(); ++r) {
      QTreeWidgetItem* item = view->topLevelItem(r);
      const auto data = static_cast<std::size_t>(item->text(0).toInt() - 1);
      const core::DevicePos pos =
          port ? core.List().PortMonitorRows()[data]->pos : core.List().MonitorList()[data];
      if (core.List().Records().InfoAt(pos).reach_ip == Address(device)) return item;
    }
    return nullptr;
  }
  static bool BoldRed(const QTreeWidgetItem* row) {
    return row->foreground(0).color() == QColor(255, 0, 0) && row->font(0).bold();
  }
  static bool Black(const QTreeWidgetItem* row) {
    return row->foreground(0).color() == QColor(0, 0, 0) && !row->font(0).bold();
  }
  // The Monitor-Log's texts, drained.
  std::vector<std::string> Events() {
    form_->MessageTimerTick();
    form_->MessageTimerTick();  // an event that showed the alert box leaves the rest for the next tick
    auto* log = form_->findChild<QTreeWidget*>("m_monmsg_view");
    std::vector<std::string> texts;
    for (int r = 0; r < log->topLevelItemCount(); ++r) texts.push_back(log->topLevelItem(r)->text(2).toStdString());
    return texts;
  }
  // The datagrams devsim received for a device since the log was cleared.
  std::size_t RequestsTo(int device) {
    std::size_t n = 0;
    for (const devsim::LoggedDatagram& d : engine_->Log().Snapshot()) {
      if (d.direction == devsim::LoggedDatagram::Direction::kReceived && d.to_addr == Address(device)) ++n;
    }
    return n;
  }
};

TEST_F(DevsimMonitorTest, ARowTurnsBoldRedWhileItsDeviceIsAwayAndBlackWhenItAnswersAgain) {
  Trigger("m_func_mon");
  AddBothDevices("m_mon_add");
  ASSERT_EQ(form_->findChild<QTreeWidget*>("m_mon_view")->topLevelItemCount(), 2);
  Trigger("m_mon_go");
  ASSERT_TRUE(form_->ServerMonitor().Running());
  QTreeWidgetItem* first = RowOf("m_mon_view", 0);
  QTreeWidgetItem* second = RowOf("m_mon_view", 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Several polls answered: both rows black, "Alive", nothing logged.
  engine_->Log().Clear();
  ASSERT_TRUE(QTest::qWaitFor([&] { return RequestsTo(1) >= 3; }, kWaitMs));
  EXPECT_TRUE(Black(first));
  EXPECT_TRUE(Black(second));
  EXPECT_EQ(second->text(4), "Alive");
  EXPECT_TRUE(Events().empty());

  engine_->DeviceFaults().SetOfflineUntil(1, std::numeric_limits<std::uint64_t>::max());
  ASSERT_TRUE(QTest::qWaitFor([&] { return BoldRed(second); }, kWaitMs));
  EXPECT_EQ(second->text(4), "Not Alive");
  EXPECT_TRUE(Black(first));
  // More polls go unanswered; the change is logged once.
  engine_->Log().Clear();
  ASSERT_TRUE(QTest::qWaitFor([&] { return RequestsTo(1) >= 3; }, kWaitMs));
  std::vector<std::string> events = Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_NE(events[0].find("is lost connection."), std::string::npos) << events[0];
  EXPECT_NE(events[0].find("127.0.1.2"), std::string::npos) << events[0];
  EXPECT_TRUE(mon_box.isVisible());
  EXPECT_EQ(sound.played, std::vector<std::string>{"alarm.wav"});

  engine_->DeviceFaults().SetOfflineUntil(1, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Black(second); }, kWaitMs));
  EXPECT_EQ(second->text(4), "Alive");
  engine_->Log().Clear();
  ASSERT_TRUE(QTest::qWaitFor([&] { return RequestsTo(1) >= 3; }, kWaitMs));
  events = Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_NE(events[1].find("is alive again."), std::string::npos) << events[1];
  EXPECT_TRUE(Black(first));
  EXPECT_TRUE(boxes.shown.empty());

  Trigger("m_mon_stop");
  EXPECT_FALSE(form_->ServerMonitor().Running());
  EXPECT_EQ(second->foreground(0).color(), QColor(128, 128, 128));
}

TEST_F(DevsimMonitorTest, ThePortMonitorShowsTheDevicesSerialTextsAndLeavesAnUncheckedPortAlone) {
  engine_->ModifySettings(0, [](devsim::model::DeviceSettings& s) {
    s.ports[0].baud = 38400;
    s.ports[0].line = 0x03 | 0x18;  // 8 data bits, even parity, 1 stop bit
    s.ports[0].flow = 1;
    s.ports[0].line_status = 1 | 16;  // DTR, CTS
  });
  core.Settings().PortMonItems = {6, 7, 8, 9};
  form_->PortMonitor().ShowColumns();
  Trigger("m_func_monport");
  AddBothDevices("m_monp_add");
  auto* view = form_->findChild<QTreeWidget*>("m_monp_view");
  ASSERT_EQ(view->topLevelItemCount(), 2);
  ASSERT_EQ(view->columnCount(), 5);
  QTreeWidgetItem* polled = RowOf("m_monp_view", 0);
  QTreeWidgetItem* unchecked = RowOf("m_monp_view", 1);
  ASSERT_NE(polled, nullptr);
  ASSERT_NE(unchecked, nullptr);
  unchecked->setCheckState(0, Qt::Unchecked);
  const QString never_read = unchecked->text(3);  // the record's serial settings before any read
  EXPECT_EQ(polled->text(3), never_read);

  engine_->Log().Clear();
  Trigger("m_monp_go");
  ASSERT_TRUE(QTest::qWaitFor([&] { return polled->text(3) == "38400,E,8,1,RTS/CTS"; }, kWaitMs))
      << polled->text(3).toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return polled->text(4) == "rts,DTR,CTS,dsr,dcd"; }, kWaitMs))
      << polled->text(4).toStdString();
  EXPECT_FALSE(polled->text(1).isEmpty());  // the connection state of a virtual COM port
  EXPECT_TRUE(Black(polled));
  EXPECT_EQ(unchecked->foreground(0).color(), QColor(128, 128, 128));
  EXPECT_EQ(unchecked->text(3), never_read);
  EXPECT_EQ(RequestsTo(1), 0u);
  EXPECT_GT(RequestsTo(0), 0u);
  Trigger("m_monp_stop");
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
}  // namespace lv::ui
