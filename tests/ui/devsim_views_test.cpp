// The IP Address Report and the device event log view of the offscreen
// main window against devsim on loopback, through the real library, job
// queue and workers: reports sent by the emulated device become rows; a
// port another socket holds is reported; Connect reads the device's log
// and Clear empties it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTest>
#include <QTimer>
#include <cstring>

#include "devsim/location/location_reporter.h"
#include "devsim/session/device_files.h"
#include "lvadmin/ui/forms/add_devices_form.h"
#include "lvadmin/core/settings/program_settings.h"
#include "platform/time/time_constants.h"
#include "tests/ui/devsim_window_fixture.h"
#include "tests/ui/when_modal.h"

namespace lv::ui {
namespace {

// A UDP socket bound to every local address at a port the system chose.
class HeldPort {
 public:
  HeldPort() {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  ~HeldPort() { Release(); }
  void Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  std::uint16_t Port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

class DevsimViewsTest : public test::DevsimWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartDevices(1));
    ShowWindow();
  }
  QTreeWidget* View(const char* name) const { return form_->findChild<QTreeWidget*>(name); }
};

TEST_F(DevsimViewsTest, ReportsOfTheDeviceBecomeOneRowUpdatedInPlace) {
  HeldPort free_port;
  const std::uint16_t port = free_port.Port();
  free_port.Release();
  engine_->ModifySettings(0, [&](devsim::model::DeviceSettings& s) {
    std::strcpy(s.interfaces[0].location_target, "127.0.0.1");
    s.interfaces[0].location_port = port;
    s.interfaces[0].location_period = 0;
  });
  devsim::location::ReporterOptions options;
  options.devices = {0};
  options.periodic = false;
  devsim::location::LocationReporter reporter(*engine_, options);
  core.Settings().IpReportPort = port;
  Trigger("m_func_iploc");
  Trigger("m_iploc_go");
  ASSERT_TRUE(form_->IpReport().Running()) << boxes.Last();
  QTreeWidget* view = View("m_iploc_view");

  for (int i = 0; i < 3; ++i) ASSERT_EQ(reporter.SendNow(0), "");
  form_->IpReport().Tick();
  ASSERT_EQ(view->topLevelItemCount(), 1);
  const QTreeWidgetItem* row = view->topLevelItem(0);
  EXPECT_EQ(row->text(0), "1");
  EXPECT_FALSE(row->text(1).contains(','));  // a model the table knows
  EXPECT_EQ(row->text(3), "127.0.1.1");
  EXPECT_EQ(row->text(4), "3");

  // A changed address setting: the same row, the new address.
  engine_->ModifySettings(0, [](devsim::model::DeviceSettings& s) { s.interfaces[0].ip = inet_addr("127.0.1.77"); });
  ASSERT_EQ(reporter.SendNow(0), "");
  form_->IpReport().Tick();
  ASSERT_EQ(view->topLevelItemCount(), 1);
  EXPECT_EQ(view->topLevelItem(0)->text(3), "127.0.1.77");
  EXPECT_EQ(view->topLevelItem(0)->text(4), "4");

  // Stop, then Go on the same port: listening again, the rows kept.
  Trigger("m_iploc_stop");
  Trigger("m_iploc_go");
  ASSERT_TRUE(form_->IpReport().Running());
  ASSERT_EQ(reporter.SendNow(0), "");
  form_->IpReport().Tick();
  ASSERT_EQ(view->topLevelItemCount(), 1);
  EXPECT_EQ(view->topLevelItem(0)->text(4), "5");

  // Clear while listening: the next report is row 1 again.
  Trigger("m_iploc_clear");
  EXPECT_EQ(view->topLevelItemCount(), 0);
  ASSERT_EQ(reporter.SendNow(0), "");
  form_->IpReport().Tick();
  ASSERT_EQ(view->topLevelItemCount(), 1);
  EXPECT_EQ(view->topLevelItem(0)->text(0), "1");
  EXPECT_EQ(view->topLevelItem(0)->text(4), "1");
  EXPECT_TRUE(boxes.shown.empty());
}

// The demo as ./lv run starts it: devsim's devices as they come, lvadmin
// with its default report port. Reports used to go to 4802 while lvadmin
// listened on 4002, and the view stayed empty.
TEST_F(DevsimViewsTest, TheDemoDevicesReportToTheDefaultPortWithinTheirPeriod) {
  devsim::location::ReporterOptions options;
  options.devices = {0};
  devsim::location::LocationReporter reporter(*engine_, options);
  ASSERT_EQ(core.Settings().IpReportPort, core::kDefaultIpReportPort);
  Trigger("m_func_iploc");
  Trigger("m_iploc_go");
  ASSERT_TRUE(form_->IpReport().Running()) << boxes.Last();
  reporter.Start();
  QTreeWidget* view = View("m_iploc_view");
  const int period_ms = static_cast<int>(
      timing::Scaled(timing::Ms(engine_->Settings(0).interfaces[0].location_period * 1000)).count());
  ASSERT_GT(period_ms, 0);
  EXPECT_TRUE(test::WaitUntil(
      [&] {
        form_->IpReport().Tick();
        return view->topLevelItemCount() == 1;
      },
      std::chrono::milliseconds(3 * period_ms + 2000)));
  reporter.Stop();
  ASSERT_EQ(view->topLevelItemCount(), 1);
  EXPECT_EQ(view->topLevelItem(0)->text(3), "127.0.1.1");
}

TEST_F(DevsimViewsTest, GoOnAPortAnotherSocketHoldsSaysSoAndStaysStopped) {
  HeldPort held;
  core.Settings().IpReportPort = held.Port();
  Trigger("m_func_iploc");
  Trigger("m_iploc_go");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].text.find("port " + std::to_string(held.Port())), std::string::npos) << boxes.shown[0].text;
  EXPECT_NE(boxes.shown[0].text.find("Address already in use"), std::string::npos) << boxes.shown[0].text;
  EXPECT_FALSE(form_->IpReport().Running());
  EXPECT_FALSE(form_->findChild<QTimer*>("m_iploc_timer")->isActive());
  EXPECT_TRUE(form_->FindAction("m_iploc_go")->isEnabled());
  EXPECT_FALSE(form_->FindAction("m_iploc_stop")->isEnabled());
}

TEST_F(DevsimViewsTest, ConnectListsTheDevicesLogAndClearEmptiesIt) {
  ASSERT_NO_FATAL_FAILURE(StartSessions({0}));
  Trigger("m_addsvr_action");  // the device becomes known
  ASSERT_EQ(core.List().ManagedCount(), 1u);
  QTreeWidget* view = View("m_log_view");
  auto connect = [&] {
    test::WhenModal<AddDevicesForm>([](AddDevicesForm& dialog) {
      dialog.m_dslist->topLevelItem(0)->setCheckState(0, Qt::Checked);
      dialog.m_ok->click();
    });
    Trigger("m_log_conn");
  };

  connect();
  ASSERT_TRUE(core.List().LogDevice().has_value());
  ASSERT_EQ(view->topLevelItemCount(), 3) << boxes.Last();
  const char* names[] = {"System cold start", "IP address changed", "System warn start"};
  const char* codes[] = {"1", "4", "2"};
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(view->topLevelItem(r)->text(0).toInt(), r + 1);
    EXPECT_EQ(view->topLevelItem(r)->text(1), codes[r]);
    EXPECT_EQ(view->topLevelItem(r)->text(4), names[r]);
  }

  sessions_->SetEventLog(0, devsim::session::LogEntry(2024, 13, 1, 8, 0, 0, "no such month"));
  connect();
  ASSERT_EQ(view->topLevelItemCount(), 1);
  EXPECT_EQ(view->topLevelItem(0)->text(1), "0");
  EXPECT_EQ(view->topLevelItem(0)->text(2), "2024-13-1");
  EXPECT_EQ(view->topLevelItem(0)->text(4), "Unkown event");
  EXPECT_TRUE(form_->FindAction("m_log_clear")->isEnabled());

  boxes.shown.clear();
  Trigger("m_log_clear");
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].text, "Do you want to clear log?");
  EXPECT_EQ(boxes.shown[1].text, "Clear Log OK.");
  EXPECT_EQ(view->topLevelItemCount(), 0);
  connect();
  EXPECT_EQ(view->topLevelItemCount(), 0);
  EXPECT_EQ(boxes.shown.size(), 2u);
}

}  // namespace
}  // namespace lv::ui
