// The Add Device Servers dialog, the IP Location Settings dialog and the
// main window's IP Address Report and device log wiring, offscreen.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "lvadmin/ui/forms/add_devices_form.h"
#include "lvadmin/ui/forms/iploc_form.h"
#include "lvadmin/ui/forms/report_columns.h"
#include "lvadmin/ui/forms/small_dialogs.h"
#include "lvadmin/ui/presenters/add_targets.h"
#include "tests/core/recording_jobs.h"
#include "tests/support/udp_port.h"
#include "tests/ui/device_lists.h"
#include "tests/ui/main_window_fixture.h"
#include "tests/ui/when_modal.h"

namespace lv::ui {
namespace {

// Fixture for the Add Device Servers dialog; it also takes the record list and COM lists from
// DeviceLists. Each test rebuilds the dialog through Open, and every Open hands the same memory
// object to the new dialog.
class AddDevicesFormTest : public test::QtAppTest, public test::DeviceLists {
 protected:
  // Builds a record from test::Device and returns the position FindOrAddDevice reports for it. The
  // dialog lists these positions in the order they were added.
  core::DevicePos Known(const char* ip, std::uint8_t mac) {
    return list.FindOrAddDevice(test::Device(ip, mac)).pos;
  }
  // The dialog of the mode, shown (not modal) over the fixture's lists.
  AddDevicesForm& Open(AddDevicesMode mode) {
    // The old form was built from the old dialog's Logic(), so the form is dropped before the
    // dialog it refers to.
    form.reset();
    dialog.reset();
    // Every dialog gets the fixture's same memory. That is how the model and input choice made in
    // one dialog show up again in the next one (see
    // TheModelAndInputChoiceComeBackAtTheNextDialog).
    dialog = std::make_unique<AddDevicesToLists>(mode, MonitorKind::kServerMonitor, list, com, boxes, memory);
    form = std::make_unique<AddDevicesForm>(dialog->Logic());
    form->show();
    return *form;
  }
  // Returns the column-0 tick of each row, top to bottom, so the tests can compare the whole list
  // at once.
  std::vector<bool> Checks() const {
    std::vector<bool> out;
    for (int i = 0; i < form->m_dslist->topLevelItemCount(); ++i) {
      out.push_back(form->m_dslist->topLevelItem(i)->checkState(0) == Qt::Checked);
    }
    return out;
  }

  test::ScriptedBoxes boxes;
  AddDevicesMemory memory;
  std::unique_ptr<AddDevicesToLists> dialog;
  std::unique_ptr<AddDevicesForm> form;
};

TEST_F(AddDevicesFormTest, TheDialogsControlsByName) {
  AddDevicesForm& f = Open(AddDevicesMode::kMonitor);
  EXPECT_EQ(f.objectName(), "m_addds_form");
  EXPECT_EQ(f.windowTitle(), "Add Lorvane");
  EXPECT_EQ(f.property("helpContext").toInt(), 1003);
  for (const char* name : {"m_all_grp", "m_select", "m_rescan", "m_selectall", "m_clearall", "m_dslist", "m_input",
                           "m_ip_label", "m_ip", "m_model_label", "m_model", "m_port_label", "m_port", "m_ok",
                           "m_cancel"}) {
    EXPECT_NE(f.findChild<QWidget*>(name), nullptr) << name;
  }
  EXPECT_EQ(f.m_ip->maxLength(), 15);
  EXPECT_EQ(f.m_model->count(), 9);
  EXPECT_EQ(f.m_dslist->columnCount(), 4);
  EXPECT_EQ(f.m_dslist->headerItem()->text(2), "MAC Address");
  EXPECT_TRUE(f.m_ok->isDefault());
}

// The Select radio is on at start. Its list controls and the manual-entry controls are enabled in
// turn, while both radios themselves stay enabled.
TEST_F(AddDevicesFormTest, TheRadioButtonsEnableTheirControls) {
  AddDevicesForm& f = Open(AddDevicesMode::kMonitor);
  const std::vector<QWidget*> list_controls = {f.m_rescan, f.m_selectall, f.m_clearall, f.m_dslist};
  const std::vector<QWidget*> manual_controls = {f.m_ip_label, f.m_ip, f.m_model_label, f.m_model, f.m_port_label,
                                                 f.m_port};
  auto expect = [&](bool list_enabled) {
    for (QWidget* w : list_controls) EXPECT_EQ(w->isEnabled(), list_enabled) << w->objectName().toStdString();
    for (QWidget* w : manual_controls) EXPECT_EQ(w->isEnabled(), !list_enabled) << w->objectName().toStdString();
    EXPECT_TRUE(f.m_select->isEnabled());
    EXPECT_TRUE(f.m_input->isEnabled());
  };
  EXPECT_TRUE(f.m_select->isChecked());
  expect(true);
  f.m_input->click();
  EXPECT_TRUE(f.m_input->isChecked());
  expect(false);
  f.m_select->click();
  expect(true);
}

// In log-device mode only one row may be ticked. Ticking row 1 after row 0 leaves {false, true},
// and OK then makes b the list's log device.
TEST_F(AddDevicesFormTest, TheLogDeviceListTakesOneTick) {
  Known("127.0.1.1", 1);
  const core::DevicePos b = Known("127.0.1.2", 2);
  AddDevicesForm& f = Open(AddDevicesMode::kLogDevice);
  EXPECT_EQ(Checks(), (std::vector<bool>{false, false}));
  f.m_dslist->topLevelItem(0)->setCheckState(0, Qt::Checked);
  f.m_dslist->topLevelItem(1)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(Checks(), (std::vector<bool>{false, true}));
  QTest::mouseClick(f.m_selectall, Qt::LeftButton);  // row by row: the last one stays
  EXPECT_EQ(Checks(), (std::vector<bool>{false, true}));
  // Clear All unticks every row, which leaves no log device chosen until a row is ticked again.
  QTest::mouseClick(f.m_clearall, Qt::LeftButton);
  EXPECT_EQ(Checks(), (std::vector<bool>{false, false}));
  f.m_dslist->topLevelItem(1)->setCheckState(0, Qt::Checked);
  QTest::mouseClick(f.m_ok, Qt::LeftButton);
  EXPECT_EQ(f.result(), 1);
  EXPECT_EQ(list.LogDevice(), b);
}

TEST_F(AddDevicesFormTest, ARefusedOkKeepsTheDialogOpen) {
  AddDevicesForm& f = Open(AddDevicesMode::kMonitor);
  QTest::mouseClick(f.m_ok, Qt::LeftButton);  // nothing listed, nothing ticked
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, core::ProcessTexts().GetErrorMessageText(kErrNothingSelected));
  EXPECT_TRUE(f.isVisible());
  f.m_input->click();
  f.m_ip->setText("10.0.0.255");
  QTest::mouseClick(f.m_ok, Qt::LeftButton);
  EXPECT_EQ(boxes.Last(), core::ProcessTexts().GetErrorMessageText(kErrInvalidIpAddress) + "\nIP Address");
  EXPECT_TRUE(f.isVisible());
  EXPECT_TRUE(list.MonitorList().empty());
  f.m_ip->setText("10.0.0.5");
  QTest::mouseClick(f.m_ok, Qt::LeftButton);
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(f.result(), 1);
  EXPECT_EQ(list.MonitorList().size(), 1u);
}

TEST_F(AddDevicesFormTest, TheModelAndInputChoiceComeBackAtTheNextDialog) {
  AddDevicesForm& f = Open(AddDevicesMode::kMonitor);
  // The default model shows "1 Port(s)". Model index 6 shows "0 Port(s)", and the port label
  // follows the combo at once.
  EXPECT_EQ(f.m_port->text(), "1 Port(s)");
  f.m_input->click();
  f.m_model->setCurrentIndex(6);
  EXPECT_EQ(f.m_port->text(), "0 Port(s)");
  // The dialog is closed with Cancel, yet the next dialog in another mode still opens with model 6
  // and manual input. Its list is disabled and its address field is enabled, as the input radio
  // requires.
  QTest::mouseClick(f.m_cancel, Qt::LeftButton);
  AddDevicesForm& again = Open(AddDevicesMode::kComMapping);
  EXPECT_EQ(again.m_model->currentIndex(), 6);
  EXPECT_EQ(again.m_port->text(), "0 Port(s)");
  EXPECT_TRUE(again.m_input->isChecked());
  EXPECT_FALSE(again.m_dslist->isEnabled());
  EXPECT_TRUE(again.m_ip->isEnabled());
}

TEST_F(AddDevicesFormTest, ThePortDialogTakesOneTo65535Only) {
  // The dialog opens on port 4002, with the period field hidden and disabled.
  IpLocForm f(boxes, 4002);
  f.show();
  EXPECT_EQ(f.objectName(), "m_iploc_form");
  EXPECT_EQ(f.property("helpContext").toInt(), 2005);
  EXPECT_EQ(f.m_iploc_port->text(), "4002");
  EXPECT_EQ(f.m_iploc_port->maxLength(), 5);
  EXPECT_FALSE(f.m_iploc_period->isVisible());
  EXPECT_FALSE(f.m_iploc_period->isEnabled());
  // Out of range, zero, non-numeric and empty texts all give the same single box. The dialog stays
  // open and Port() stays 4002; only "4003" is taken.
  for (const char* refused : {"70000", "0", "x", ""}) {
    boxes.shown.clear();
    f.m_iploc_port->setText(refused);
    QTest::mouseClick(f.m_okbtn, Qt::LeftButton);
    ASSERT_EQ(boxes.shown.size(), 1u) << refused;
    EXPECT_EQ(boxes.shown[0].text, "Port number is invalid.\nLocal TCP Listen Port (1-65535)");
    EXPECT_TRUE(f.isVisible()) << refused;
    EXPECT_EQ(f.Port(), 4002);
  }
  f.m_iploc_port->setText("4003");
  QTest::mouseClick(f.m_okbtn, Qt::LeftButton);
  EXPECT_EQ(f.result(), 1);
  EXPECT_EQ(f.Port(), 4003);
}

// The report's rows with a scripted listener: rewritten in place, and the
// "No" header clicked twice sorts by position ascending, then descending.
// "Specify by IP Address" reads the one strict address reader: a text that
// is no address, or no host address, keeps the dialog open and names the
// field.
TEST_F(AddDevicesFormTest, TheAddressDialogRefusesWhatIsNoHostAddress) {
  AddIpForm f(boxes);
  f.show();
  // An octet over 255, a broadcast address, a short form and an empty text are all refused with
  // the same field-named box.
  for (const char* refused : {"300.1.2.3", "10.0.0.255", "10.1", ""}) {
    boxes.shown.clear();
    f.m_newip->setText(refused);
    QTest::mouseClick(f.findChild<QPushButton*>("m_btn_ok"), Qt::LeftButton);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Invalid IP Address.\nIP Address"}) << refused;
    EXPECT_TRUE(f.isVisible()) << refused;
  }
  f.m_newip->setText("10.0.0.5");
  QTest::mouseClick(f.findChild<QPushButton*>("m_btn_ok"), Qt::LeftButton);
  EXPECT_EQ(f.result(), 1);
}

// The list's jobs go to a RecordingJobs sink, so no real device work runs while the report view
// reads its listener.
class IpReportViewTest : public test::QtAppTest {
 protected:
  core::RecordingJobs sink;
  core::TDsList list{&sink};
  test::ScriptedBoxes boxes;
};

TEST_F(IpReportViewTest, ReportRowsAreRewrittenInPlaceAndNoTwiceReversesThem) {
  class Listener : public IpLocationApi {
   public:
    std::int32_t Start(std::int32_t* socket, std::uint32_t, std::int32_t, std::string*) override {
      *socket = 3;
      return 1;
    }
    std::int32_t Poll(std::int32_t, std::uint8_t (&record)[core::kIpReportBytes]) override {
      if (waiting.empty()) return -1;
      std::memcpy(record, waiting.front().data(), core::kIpReportBytes);
      waiting.erase(waiting.begin());
      return 1;
    }
    bool Waiting(std::int32_t) override { return !waiting.empty(); }
    std::int32_t End(std::int32_t) override { return 1; }
    std::vector<std::array<std::uint8_t, core::kIpReportBytes>> waiting;
  };
  // Builds one raw record. Of the six bytes from offset 46, the first is set to 0x02 and the last
  // to mac_last. The address goes at offset 56 in the byte order inet_addr returns.
  auto report = [](std::uint8_t mac_last, const char* ip) {
    std::array<std::uint8_t, core::kIpReportBytes> r{};
    r[46] = 0x02;
    r[51] = mac_last;
    const std::uint32_t addr = inet_addr(ip);
    std::memcpy(r.data() + 56, &addr, 4);
    return r;
  };
  auto owned = std::make_unique<Listener>();
  Listener& listener = *owned;
  core::ProgramSettings settings;
  settings.IpReportPort = 4002;
  settings.IpReportPeriod = 500;
  core::TDsMessage log;
  QWidget window;
  uikit::TkTListView view(&window);
  AddReportColumns(view, {10, 11, 12, 13, 37, 38, 39});
  view.SetSortColumn(0, 1);
  IpReportView report_view(list, settings, log, boxes, view, &window, std::move(owned));
  report_view.Go();
  ASSERT_TRUE(report_view.Running());
  listener.waiting = {report(1, "10.0.0.10"), report(2, "10.0.0.9"), report(3, "10.0.0.9"), report(1, "10.0.0.11")};
  report_view.Tick();
  ASSERT_EQ(view.topLevelItemCount(), 3);
  auto column = [&](int c) {
    std::vector<std::string> out;
    for (int r = 0; r < view.topLevelItemCount(); ++r) out.push_back(view.topLevelItem(r)->text(c).toStdString());
    return out;
  };
  EXPECT_EQ(column(0), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(column(3), (std::vector<std::string>{"10.0.0.11", "10.0.0.9", "10.0.0.9"}));  // row 1 rewritten
  EXPECT_EQ(column(4), (std::vector<std::string>{"2", "1", "1"}));
  view.header()->sectionClicked(3);  // by address: equal ones by position
  EXPECT_EQ(column(0), (std::vector<std::string>{"2", "3", "1"}));
  // The first click on "No" sorts ascending and a second click on it sorts descending.
  view.header()->sectionClicked(0);
  EXPECT_EQ(column(0), (std::vector<std::string>{"1", "2", "3"}));
  view.header()->sectionClicked(0);
  EXPECT_EQ(column(0), (std::vector<std::string>{"3", "2", "1"}));
  // A new report keeps the chosen order.
  listener.waiting = {report(4, "10.0.0.1")};
  // The new MAC 4 gets position 4 and lands at the top, because the descending order is kept.
  report_view.Tick();
  EXPECT_EQ(column(0), (std::vector<std::string>{"4", "3", "2", "1"}));
  // Clear also resets the numbering: the next record, from MAC 2, becomes position 1.
  report_view.Clear();
  EXPECT_EQ(view.topLevelItemCount(), 0);
  listener.waiting = {report(2, "10.0.0.9")};
  report_view.Tick();
  EXPECT_EQ(column(0), (std::vector<std::string>{"1"}));
}

// Junk floods the report port through the real library at 10,000
// datagrams a second (1-1500 bytes), so that the socket's buffer fills
// within milliseconds; eight devices report every 25 ms among it. Read
// only at the 500 ms ticks, nearly every report was dropped by the system
// with the junk; read whenever the socket is readable, they all come.
TEST_F(IpReportViewTest, ReportsComeThroughAJunkFloodOnTheirPort) {
  // A free UDP port for the real listener; 0 means none was found, and the test stops there.
  const std::uint16_t port = lvtest::FreeUdpPort();
  ASSERT_NE(port, 0);
  core::ProgramSettings settings;
  settings.IpReportPort = port;
  settings.IpReportPeriod = core::kIpReportPeriodMs;
  core::TDsMessage log;
  QWidget window;
  uikit::TkTListView view(&window);
  AddReportColumns(view, {10, 11, 12, 13, 37, 38, 39});
  IpReportView report_view(list, settings, log, boxes, view, &window);
  report_view.Go();
  ASSERT_TRUE(report_view.Running()) << boxes.Last();

  constexpr int kDevices = 8;
  constexpr auto kFlood = std::chrono::milliseconds(1500);
  std::atomic<int> reports_sent{0};
  std::atomic<bool> flooding{true};
  // One sender thread does the flooding. Each millisecond it sends ten junk datagrams of 1 to 1500
  // bytes, and every 25 ms one report. Over 1500 ms that comes to about 60 reports, 7 or 8 for
  // each device.
  std::thread flood([&] {
    const int sender = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    auto send = [&](const std::string& datagram) {
      sendto(sender, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    };
    // The fixed seed makes the junk sizes and bytes the same on every run.
    std::mt19937 noise(36);
    std::string junk(1500, '\0');
    for (char& c : junk) c = static_cast<char>(noise());
    const auto start = std::chrono::steady_clock::now();
    for (int ms = 0; std::chrono::steady_clock::now() - start < kFlood; ++ms) {
      for (int i = 0; i < 10; ++i) send(junk.substr(0, 1 + noise() % 1500));
      if (ms % 25 == 0) {
        // MAC 02:00:00:00:00:d, address 127.0.0.1.
        const char device = static_cast<char>(reports_sent % kDevices);
        send(std::string("TESK\x03\x06\x02\x00\x00\x00\x00", 11) + device + std::string("\x05\x04\x7f\x00\x00\x01", 6));
        ++reports_sent;
      }
      // Sleeping until start plus ms+1 keeps a steady pace. If a burst of sends runs late, the
      // next step does not sleep, so the loop catches up instead of drifting.
      std::this_thread::sleep_until(start + std::chrono::milliseconds(ms + 1));
    }
    close(sender);
    // Set only after the socket is closed, so the wait below also covers the last sends.
    flooding = false;
  });
  // The wait is bounded at the flood length plus five seconds, so a stuck sender cannot hang the
  // test.
  test::WaitUntil([&] { return !flooding; }, kFlood + std::chrono::seconds(5));
  flood.join();
  QTest::qWait(core::kIpReportPeriodMs + 100);  // the next tick shows the last ones
  report_view.Stop();

  // Each of the eight MACs must have exactly one row, however many of its reports came through.
  ASSERT_EQ(view.topLevelItemCount(), kDevices);
  int counted = 0;
  // Column 4 holds each row's report count. Their sum is measured against what was sent, for
  // example at least 54 of 60.
  for (int r = 0; r < kDevices; ++r) counted += view.topLevelItem(r)->text(4).toInt();
  // Loopback loses nothing the reader takes in time; a margin for a test
  // machine that holds the test's thread back now and then.
  EXPECT_GE(counted, reports_sent * 9 / 10) << "of " << reports_sent;
}

using ViewsMainFormTest = test::QtAppTest;

TEST_F(ViewsMainFormTest, IpReportActionsFollowTheTimerAndTheirTwinsTheirActions) {
  test::MainWindowParts window(std::make_unique<test::ScriptedJobs>());
  std::unique_ptr<MainForm> shown = window.ShowMainForm();
  MainForm& form = *shown;
  // Port 0 lets the system pick the port, and the function bar then shows "Port:0".
  window.core.Settings().IpReportPort = 0;  // any free port
  // Before the listener starts, its set, go and clear actions and their twins are enabled, and
  // stop is disabled.
  for (const char* name : {"m_iploc_set", "m_iploc_go", "m_iploc_clear", "m_iplocGo", "iploc_set", "m_iplocClear"}) {
    EXPECT_TRUE(form.FindAction(name)->isEnabled()) << name;
  }
  EXPECT_FALSE(form.FindAction("m_iploc_stop")->isEnabled());
  form.FindAction("m_func_iploc")->trigger();
  // Triggering the twin must start the listener just as m_iploc_go would.
  form.FindAction("m_iplocGo")->trigger();  // the twin runs its action
  ASSERT_TRUE(form.IpReport().Running()) << window.boxes.Last();
  auto* timer = form.findChild<QTimer*>("m_iploc_timer");
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  // While running, the report timer ticks every 500 ms. Go and both set actions are disabled and
  // stop is enabled.
  EXPECT_EQ(timer->interval(), 500);
  EXPECT_FALSE(form.FindAction("m_iploc_go")->isEnabled());
  EXPECT_FALSE(form.FindAction("m_iploc_set")->isEnabled());
  EXPECT_FALSE(form.FindAction("iploc_set")->isEnabled());
  EXPECT_TRUE(form.FindAction("m_iploc_stop")->isEnabled());
  form.MessageTimerTick();
  auto* bar = form.findChild<QLabel*>("m_func_bar");
  EXPECT_TRUE(bar->text().startsWith("IP Address Report - Running - Port:0 - 0")) << bar->text().toStdString();
  // Stop halts the timer and enables Go again. Go is then triggered once more, so that the close
  // below is what has to end it.
  form.FindAction("m_iploc_stop")->trigger();
  EXPECT_FALSE(timer->isActive());
  EXPECT_TRUE(form.FindAction("m_iploc_go")->isEnabled());
  form.FindAction("m_iploc_go")->trigger();
  form.close();  // the close ends the listener with the timer
  EXPECT_FALSE(timer->isActive());
  EXPECT_FALSE(form.IpReport().Running());
}

// Runs with and without the debug switch. The log function and its view exist in both cases, but
// the function is visible only with debug.
TEST_F(ViewsMainFormTest, LogManagmentOnlyWithDebugShowsTheDeviceLogView) {
  for (bool debug : {false, true}) {
    StartSwitches switches;
    switches.debug = debug;
    test::MainWindowParts window(std::make_unique<test::ScriptedJobs>(), switches);
    ProgramCore& core = window.core;
    std::unique_ptr<MainForm> shown = window.ShowMainForm();
    MainForm& form = *shown;
    QAction* log_function = form.FindAction("m_func_log");
    ASSERT_NE(log_function, nullptr);
    EXPECT_EQ(log_function->isVisible(), debug);
    EXPECT_EQ(log_function->text(), "Log Managment");
    auto* log_view = form.findChild<QTreeWidget*>("m_log_view");
    ASSERT_NE(log_view, nullptr);
    EXPECT_FALSE(log_view->isVisible());
    EXPECT_EQ(log_view->columnCount(), 5);
    EXPECT_FALSE(form.FindAction("m_log_clear")->isEnabled());  // no log device
    EXPECT_TRUE(form.FindAction("m_log_conn")->isEnabled());
    auto* popup = form.findChild<QMenu*>("m_log_menu");
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->findChild<QAction*>("Connect1"), nullptr);
    EXPECT_FALSE(popup->findChild<QAction*>("ClearLog1")->isEnabled());
    // The hidden log menu exists as an object, but its menu action is never shown.
    auto* hidden = form.findChild<QMenu*>("m_log_mnu");
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->menuAction()->isVisible());
    if (debug) {
      // Choosing the function shows the log view and puts it in the window title. It hides the
      // config and IP report menus.
      log_function->trigger();
      EXPECT_TRUE(log_view->isVisible());
      EXPECT_EQ(form.windowTitle(), "Lorvane Administrator-Log Managment");
      for (const char* menu : {"m_cfg_mnu", "m_iploc_mnu"}) {
        EXPECT_FALSE(form.findChild<QMenu*>(menu)->menuAction()->isVisible()) << menu;
      }
      // A device chosen as the log device enables Clear.
      core.List().SetLogDevice(test::Device("127.0.1.1", 1));
      // The timer tick is what reads the new log device and enables both Clear actions.
      form.MessageTimerTick();
      EXPECT_TRUE(form.FindAction("m_log_clear")->isEnabled());
      EXPECT_TRUE(popup->findChild<QAction*>("ClearLog1")->isEnabled());
      EXPECT_EQ(form.findChild<QLabel*>("m_func_bar")->text(), "Log Managment");
      // Any function chosen again hides it.
      auto* tree = form.findChild<QTreeWidget*>("m_func_tree");
      // Choosing the first function in the tree hides the log view, sets the current function to 0
      // and unchecks the log action.
      tree->setCurrentItem(tree->topLevelItem(0)->child(0));
      EXPECT_FALSE(log_view->isVisible());
      EXPECT_EQ(form.CurrentFunction(), 0);
      EXPECT_FALSE(log_function->isChecked());
    }
    form.close();
  }
}

}  // namespace
}  // namespace lv::ui
