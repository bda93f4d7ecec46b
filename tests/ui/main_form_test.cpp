// The main window offscreen: the start sequence, function switching, the
// device view's header sorting and the log drain.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "lvadmin/ui/forms/locale_date_time.h"
#include "lvadmin/ui/forms/main_form.h"
#include "lvadmin/uikit/xp_contrast.h"
#include "lvadmin/uikit/xp_system_palette.h"
#include "lvadmin/ui/forms/mon_form.h"
#include "lvadmin/ui/services/qt_services.h"
#include "lvadmin/uikit/control_sub_class.h"
#include "lvadmin/uikit/txp_menu.h"
#include "lvadmin/uikit/xp_item_hook.h"
#include "tests/ui/main_window_fixture.h"
#include "tests/ui/when_modal.h"

namespace lv::ui {
namespace {

using MainFormTest = test::MainWindowTest;

// At show the current function is 0, with its title. A node under the root switches to its
// function and checks that function's action. The root itself chooses function 0. Closing the
// window shuts the core down.
TEST_F(MainFormTest, ShowSelectsConfigurationAndTheTreeSwitchesFunctions) {
  MainForm form(core, boxes, urls, help, mon_box, about_box);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.CurrentFunction(), 0);
  EXPECT_EQ(form.windowTitle(), "Lorvane Administrator-Configuration");
  auto* tree = form.findChild<QTreeWidget*>("m_func_tree");
  ASSERT_NE(tree, nullptr);
  // child(4) is the fifth node under the root and maps to function 4.
  tree->setCurrentItem(tree->topLevelItem(0)->child(4));
  EXPECT_EQ(form.CurrentFunction(), 4);
  EXPECT_TRUE(form.FindAction("m_func_iploc")->isChecked());  // "IP Location"
  tree->setCurrentItem(tree->topLevelItem(0));  // the root chooses Configuration
  EXPECT_EQ(form.CurrentFunction(), 0);
  // Choosing a function selects its own node, the root's included.
  EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0)->child(0));
  form.close();
  EXPECT_TRUE(core.IsShutDown());
}

TEST_F(MainFormTest, HeaderClicksSortTheDeviceViewAndTheTimerDrainsTheLog) {
  AddManaged("127.0.1.10", 1);
  AddManaged("127.0.1.9", 2);
  MainForm form(core, boxes, urls, help, mon_box, about_box);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  uikit::TkTListView* view = form.DeviceView();
  ASSERT_EQ(view->topLevelItemCount(), 2);
  EXPECT_EQ(view->topLevelItem(0)->text(3), "127.0.1.10");  // "No" ascending at start
  // The first click on column 3 sets that column's sort state and changes column 0's. The second
  // click sets column 3 to 0 and brings the first order back.
  emit view->header()->sectionClicked(3);
  EXPECT_EQ(view->SortState(3), 1);
  EXPECT_EQ(view->SortState(0), 2);
  EXPECT_EQ(view->topLevelItem(0)->text(3), "127.0.1.9");  // by number, not text
  emit view->header()->sectionClicked(3);
  EXPECT_EQ(view->SortState(3), 0);
  EXPECT_EQ(view->topLevelItem(0)->text(3), "127.0.1.10");

  // Clear stays disabled until a tick has drained a logged message into m_msg_view.
  EXPECT_FALSE(form.FindAction("m_msg_clear")->isEnabled());
  core.Messages().AddMessage(1003, 2);
  form.MessageTimerTick();
  auto* log = form.findChild<QTreeWidget*>("m_msg_view");
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->topLevelItemCount(), 1);
  EXPECT_TRUE(form.FindAction("m_msg_clear")->isEnabled());
  // Locate and its cfg_locate twin are disabled while no device row is selected. Selecting one
  // enables both, and Unlock too.
  EXPECT_FALSE(form.FindAction("m_locate_action")->isEnabled());
  ASSERT_NE(form.FindAction("cfg_locate"), nullptr);
  EXPECT_FALSE(form.FindAction("cfg_locate")->isEnabled());
  view->topLevelItem(0)->setSelected(true);
  EXPECT_TRUE(form.FindAction("m_locate_action")->isEnabled());
  EXPECT_TRUE(form.FindAction("cfg_locate")->isEnabled());  // the twin follows its action
  EXPECT_TRUE(form.FindAction("cfg_unlock")->isEnabled());
  form.close();
}

// A function number with the tool actions that should be visible only while that function is
// current.
struct FunctionTools {
  int function;
  std::vector<const char*> shown;
};

// The message tick writes the status bar and the actions' enabled states
// only when what they show has changed, and shows each change within one
// tick: a second passing on the clock, a message or an event logged, a
// device selected, the device list after a search, another function.
TEST_F(MainFormTest, TheMessageTickRewritesOnlyWhatChanged) {
  AddManaged("127.0.1.1", 1);
  AddManaged("127.0.1.2", 2);
  // The wall clock is pinned, so the seconds shown change only when the test moves now.
  qint64 now = QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0)).toMSecsSinceEpoch();
  std::unique_ptr<MainForm> form = ShowMainForm();
  form->SetWallClock([&now] { return now; });
  form->MessageTimerTick();
  auto* bar = form->findChild<QLabel*>("m_func_bar");
  ASSERT_NE(bar, nullptr);
  // Looks at every label of the status bar for an exact text match.
  const auto status_shows = [&](const QString& text) {
    for (const QLabel* panel : form->findChild<QWidget*>("m_status_bar")->findChildren<QLabel*>()) {
      if (panel->text() == text) return true;
    }
    return false;
  };
  // Ten more ticks with nothing changed must leave both rebuild counters where they were. The
  // counters are compared, not the texts, so a rewrite with the same text still fails.
  const auto quiet_ticks = [&](const std::string& after) {
    const std::size_t status = form->StatusRebuilds();
    const std::size_t actions = form->ActionRebuilds();
    for (int i = 0; i < 10; ++i) form->MessageTimerTick();
    EXPECT_EQ(form->StatusRebuilds(), status) << "the status bar rewritten with nothing changed, after " << after;
    EXPECT_EQ(form->ActionRebuilds(), actions) << "the actions rewritten with nothing changed, after " << after;
  };
  quiet_ticks("the show");
  // make performs one change, and shown checks that a single tick made it visible.
  struct Change {
    const char* name;
    std::function<void()> make;
    std::function<bool()> shown;
  };
  const Change changes[] = {
      {"a second passed", [&] { now += 1000; },
       [&] { return status_shows("Now: " + LocaleDateTimeText(QDateTime::fromMSecsSinceEpoch(now))); }},
      {"a message logged", [&] { core.Messages().AddMessage(1003, 2); },
       [&] { return form->FindAction("m_msg_clear")->isEnabled(); }},
      {"an event logged", [&] { core.Events().AddEvent("LV-7210S (127.0.1.1) is lost connection.", 0); },
       [&] { return form->FindAction("m_monmsg_save")->isEnabled(); }},
      {"a device selected", [&] { form->DeviceView()->topLevelItem(1)->setSelected(true); },
       [&] { return form->FindAction("m_cfg_action")->isEnabled(); }},
      {"a search ended with one more device",
       [&] {
         // The third device plus a refresh is meant to change the count in the function bar from 2
         // to 3 on the next tick.
         AddManaged("127.0.1.3", 3);
         form->RefreshDeviceView();
       },
       [&] { return bar->text() == "Configuration - 3 Lorvane Module(s)"; }},
      {"another function chosen", [&] { form->SelectFunction(kFuncComMapping); },
       [&] { return bar->text().startsWith("COM Mapping - "); }},
  };
  // Changes pile up in order, so each row sees the effect of the earlier ones. Each change gets
  // exactly one tick to show and then ten quiet ticks.
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    change.make();
    form->MessageTimerTick();
    EXPECT_TRUE(change.shown());
    quiet_ticks(change.name);
  }
  form->close();
}

TEST_F(MainFormTest, EachFunctionShowsItsOwnMenuAndToolButtons) {
  MainForm form(core, boxes, urls, help, mon_box, about_box);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // Rows for functions 0 to 4. The nested loop checks every row's tools against the current
  // function, so each tool must be hidden under every other function.
  const FunctionTools table[] = {
      {0, {"m_broadcastSearch", "m_searchByIP", "m_unlock", "m_webConsole"}},
      {1, {"m_monAdd", "m_svrm_del", "m_svrm_go", "m_svrm_stop"}},
      {2, {"m_monpAdd", "m_clt_del", "m_clt_go", "m_clt_stop"}},
      {3, {"m_comAdd", "m_comp_del", "m_comp_apply"}},
      {4, {"m_iplocGo_", "m_iplocClear_"}},
  };
  // Indexed by function number, in the same order as the actions at 492.
  const char* menus[5] = {"m_cfg_mnu", "m_svrmon_mnu", "m_portmon_mnu", "m_com_mnu", "m_iploc_mnu"};
  for (const auto& row : table) {
    const char* actions[5] = {"m_func_mag", "m_func_mon", "m_func_monport", "m_func_com", "m_func_iploc"};
    // The function's own action switches functions, just as the tree does.
    form.FindAction(actions[row.function])->trigger();
    EXPECT_EQ(form.CurrentFunction(), row.function);
    for (const auto& other : table) {
      for (const char* name : other.shown) {
        auto* tool = form.findChild<QAction*>(name);
        ASSERT_NE(tool, nullptr) << name;
        EXPECT_EQ(tool->isVisible(), other.function == row.function) << name << " in " << row.function;
      }
      auto* menu = form.findChild<QMenu*>(menus[other.function]);
      ASSERT_NE(menu, nullptr);
      EXPECT_EQ(menu->menuAction()->isVisible(), other.function == row.function);
    }
    // Help and Exit stay.
    EXPECT_TRUE(form.findChild<QAction*>("ToolButton4")->isVisible());
    EXPECT_TRUE(form.findChild<QAction*>("m_exitProg")->isVisible());
  }
  // Configure follows its rule: it needs a selected device.
  EXPECT_FALSE(form.FindAction("m_cfg_action")->isEnabled());
  // The COM Mapping's Add follows its rule.
  EXPECT_TRUE(form.FindAction("m_com_add")->isEnabled());
  // The monitors' commands follow their rules: Remove needs a selected row.
  EXPECT_TRUE(form.FindAction("m_mon_add")->isEnabled());
  // No monitor row is selected, so Remove is disabled while Add is enabled.
  EXPECT_FALSE(form.findChild<QAction*>("m_svrm_del")->isEnabled());
  // Five columns: the No column plus the four default items.
  EXPECT_EQ(form.findChild<QTreeWidget*>("m_mon_view")->columnCount(), 5);  // No + the 4 default items
  EXPECT_EQ(form.findChild<QTreeWidget*>("m_monp_view")->columnCount(), 7);
  form.close();
}

TEST_F(MainFormTest, PanelTogglesAndTheirUnboundTwins) {
  MainForm form(core, boxes, urls, help, mon_box, about_box);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QWidget* panel = form.findChild<QWidget*>("m_func_panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(form.FindAction("m_view_func")->isChecked());
  ASSERT_NE(form.FindAction("t_view_func"), nullptr);
  ASSERT_NE(form.FindAction("t_view_log"), nullptr);
  // The t_ twins start unchecked even though m_view_func is checked. Their check state is not tied
  // to the action's, and the panel follows whichever action was just triggered.
  EXPECT_FALSE(form.FindAction("t_view_func")->isChecked());
  EXPECT_FALSE(form.FindAction("t_view_log")->isChecked());
  // The panel follows the check state of the action just toggled.
  form.FindAction("t_view_func")->trigger();
  EXPECT_TRUE(panel->isVisible());
  form.FindAction("m_view_func")->trigger();
  EXPECT_FALSE(panel->isVisible());
  form.close();
}

TEST_F(MainFormTest, UpgradeKernelAndWebItemsOnlyWithDebug) {
  for (bool debug : {false, true}) {
    StartSwitches switches;
    switches.debug = debug;
    // Each pass builds its own core, so the debug switch is in force from construction onward.
    ProgramCore debug_core{switches, std::make_unique<test::ScriptedJobs>()};
    // A program start: the stored item lists are appended to empty ones.
    debug_core.Settings().SvrMonItems.clear();
    debug_core.Settings().PortMonItems.clear();
    test::AddManagedDevice(debug_core.List(), "127.0.1.1", 1);
    MainForm form(debug_core, boxes, urls, help, mon_box, about_box);
    form.show();
    // Each state is checked after a tick, because the message tick is what rewrites the actions'
    // enabled states.
    for (bool selected : {false, true}) {
      if (selected) form.DeviceView()->topLevelItem(0)->setSelected(true);
      form.MessageTimerTick();
      for (const char* name : {"UpgradeKernel1", "UpgradeKernel2", "UpgradeWeb1", "UpgradeWeb2"}) {
        auto* item = form.findChild<QAction*>(name);
        ASSERT_NE(item, nullptr) << name;
        // Visibility follows only the debug switch, selected or not.
        EXPECT_EQ(item->isVisible(), debug) << name;
        // Like Upgrade Web, Upgrade Kernel needs a selected row: without
        // one it used to be enabled and do nothing (a hidden item is never
        // enabled).
        EXPECT_EQ(item->isEnabled(), debug && selected) << name << " selected " << selected;
      }
    }
    form.close();
  }
}

// Target adds a device to the port monitor list or the server monitor list and returns its
// position. Colour reads the foreground of column 0.
class MonitorViewsTest : public MainFormTest {
 protected:
  core::DevicePos Target(const char* ip, std::uint8_t mac, bool port) {
    const _DS_INFO info = test::Device(ip, mac);
    return port ? core.List().AddPortMonitoredDevice(info) : core.List().AddMonitoredDevice(info);
  }
  static QColor Colour(const QTreeWidgetItem* row) { return row->foreground(0).color(); }
};

TEST_F(MonitorViewsTest, RestoredTargetsFillTheViewsAndGoStopRunTheServerMonitor) {
  Target("127.0.1.1", 1, false);
  Target("127.0.1.2", 2, false);
  Target("127.0.1.3", 3, true);
  MainForm form(core, boxes, urls, help, mon_box, about_box);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  auto* view = form.findChild<QTreeWidget*>("m_mon_view");
  auto* port_view = form.findChild<QTreeWidget*>("m_monp_view");
  ASSERT_EQ(view->topLevelItemCount(), 2);  // the show fills both views
  ASSERT_EQ(port_view->topLevelItemCount(), 1);
  EXPECT_EQ(view->topLevelItem(1)->text(3), "127.0.1.2");
  // A stopped monitor draws its rows grey. Once running, an answering device is drawn black.
  EXPECT_EQ(Colour(view->topLevelItem(0)), QColor(128, 128, 128));
  for (const char* twin : {"mon_add", "m_monDel", "m_monGo", "mon_set", "monp_add", "m_monpDel", "m_monpGo"}) {
    EXPECT_NE(form.FindAction(twin), nullptr) << twin;
  }
  QAction* go = form.FindAction("m_mon_go");
  EXPECT_TRUE(go->isCheckable());
  EXPECT_TRUE(go->isEnabled());
  EXPECT_FALSE(form.FindAction("m_mon_stop")->isEnabled());

  form.FindAction("m_func_mon")->trigger();
  // Go checks itself, disables itself and its twin, and enables Stop. It starts only the server
  // monitor's timer.
  form.FindAction("m_monGo")->trigger();  // the twin runs the action
  EXPECT_TRUE(go->isChecked());
  EXPECT_FALSE(go->isEnabled());
  EXPECT_FALSE(form.FindAction("m_monGo")->isEnabled());
  EXPECT_TRUE(form.FindAction("m_mon_stop")->isEnabled());
  EXPECT_TRUE(form.findChild<QTimer*>("m_mon_timer")->isActive());
  EXPECT_FALSE(form.findChild<QTimer*>("m_monport_timer")->isActive());
  // Go submits one job per target at once, without waiting for a timer tick.
  EXPECT_EQ(Jobs().jobs.size(), 2u);  // one alive test per target, at once
  EXPECT_EQ(Colour(view->topLevelItem(0)), QColor(0, 0, 0));
  form.MessageTimerTick();
  auto* bar = form.findChild<QLabel*>("m_func_bar");
  EXPECT_EQ(bar->text(), "Monitor - Running - 2 Lorvane Module(s)");

  // Stop reverses Go: unchecked, enabled again, timer stopped, rows grey.
  form.FindAction("m_mon_stop")->trigger();
  EXPECT_FALSE(go->isChecked());
  EXPECT_TRUE(go->isEnabled());
  EXPECT_FALSE(form.findChild<QTimer*>("m_mon_timer")->isActive());
  EXPECT_EQ(Colour(view->topLevelItem(0)), QColor(128, 128, 128));
  form.MessageTimerTick();
  EXPECT_EQ(bar->text(), "Monitor - Stopped - 2 Lorvane Module(s)");

  // Closing stops a running monitor's timer.
  form.FindAction("m_mon_go")->trigger();
  form.close();
  EXPECT_FALSE(form.findChild<QTimer*>("m_mon_timer")->isActive());
}

// Fault: the monitors' tool bars had Go but no Stop.
TEST_F(MonitorViewsTest, StopStandsBesideGoOnTheToolBarEnabledWhileTheMonitorRuns) {
  // One target for each monitor, so both functions have a row to run.
  Target("127.0.1.1", 1, false);
  Target("127.0.1.2", 2, true);
  MainForm form(core, boxes, urls, help, mon_box, about_box);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  auto* bar = form.findChild<QToolBar*>("m_tool_bar");
  ASSERT_NE(bar, nullptr);
  struct Row {
    const char* function;
    const char* go;
    const char* stop;
    const char* go_action;
  } rows[] = {{"m_func_mon", "m_svrm_go", "m_svrm_stop", "m_mon_go"},
              {"m_func_monport", "m_clt_go", "m_clt_stop", "m_monp_go"}};
  for (const Row& r : rows) {
    form.FindAction(r.function)->trigger();
    auto* go = form.findChild<QAction*>(r.go);
    auto* stop = form.findChild<QAction*>(r.stop);
    ASSERT_NE(stop, nullptr) << r.stop;
    const QList<QAction*> tools = bar->actions();
    // Stop must sit directly after Go among the tool bar's actions.
    EXPECT_EQ(tools.indexOf(stop), tools.indexOf(go) + 1) << r.stop;
    EXPECT_TRUE(stop->isVisible());
    EXPECT_EQ(stop->text(), "Stop");
    EXPECT_FALSE(stop->icon().isNull());
    EXPECT_FALSE(stop->isEnabled());
    // Go enables Stop and disables itself. Stop reverses that and enables the monitor's Go action.
    go->trigger();
    EXPECT_TRUE(stop->isEnabled()) << r.stop;
    EXPECT_FALSE(go->isEnabled());
    stop->trigger();  // the button stops the monitor
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_TRUE(form.FindAction(r.go_action)->isEnabled());
  }
}

// Fault: on a dark list the rows of answering devices were black on the
// dark background, and grey and red read poorly.
TEST_F(MonitorViewsTest, OnADarkListTheRowColoursRead) {
  // The application palette is saved here and set back at 695, so later tests get the original
  // one.
  const QPalette before = QApplication::palette();
  QPalette dark(QColor(0x32, 0x32, 0x32), QColor(0x32, 0x32, 0x32));
  dark.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
  dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
  dark.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
  QApplication::setPalette(dark);
  // a is the port target whose first port is later marked as not answering.
  const core::DevicePos a = Target("127.0.1.1", 1, true);
  Target("127.0.1.2", 2, true);
  MainForm form(core, boxes, urls, help, mon_box, about_box);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  auto* view = form.findChild<QTreeWidget*>("m_monp_view");
  ASSERT_EQ(view->topLevelItemCount(), 2);
  const uikit::Rgb base = uikit::ToRgb(view->palette().color(QPalette::Base));
  // A row reads when its column-0 colour against the view's Base colour reaches kReadableContrast.
  const auto reads = [&](const QTreeWidgetItem* row) {
    return uikit::ContrastRatio(base, uikit::ToRgb(Colour(row))) >= uikit::kReadableContrast;
  };
  EXPECT_TRUE(reads(view->topLevelItem(0)));  // stopped: grey
  form.FindAction("m_monp_go")->trigger();
  // An answering row takes the palette's Text colour, not a fixed black.
  EXPECT_EQ(Colour(view->topLevelItem(1)), view->palette().color(QPalette::Text));  // alive
  {
    // The alive flag of port 0 is cleared under the record's runtime lock. The controller's Tick
    // then redraws the row from it.
    core::DeviceRecord& record = *core.List().Records().At(a);
    std::lock_guard<std::mutex> guard(record.runtime.lock);
    record.runtime.monitor.last_port_alive[0] = 0;
  }
  form.PortMonitor().Controller().Tick();
  const QColor red = Colour(view->topLevelItem(0));
  EXPECT_TRUE(reads(view->topLevelItem(0)));  // not answering
  // The not-answering colour must keep a red cast: its red channel exceeds green by more than 60.
  EXPECT_GT(red.red(), red.green() + 60);      // still red
  form.FindAction("m_monp_stop")->trigger();
  QApplication::setPalette(before);
}

TEST_F(MonitorViewsTest, PortCheckBoxesDecideWhatIsPolledAndHowRowsAreDrawn) {
  const core::DevicePos a = Target("127.0.1.1", 1, true);
  const core::DevicePos b = Target("127.0.1.2", 2, true);
  MainForm form(core, boxes, urls, help, mon_box, about_box);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  auto* view = form.findChild<QTreeWidget*>("m_monp_view");
  ASSERT_EQ(view->topLevelItemCount(), 2);
  QTreeWidgetItem* second = view->topLevelItem(1);
  EXPECT_EQ(second->checkState(0), Qt::Checked);
  // setCheckState goes through the same item change as a click. It writes checked = 0 into the
  // second port monitor row.
  second->setCheckState(0, Qt::Unchecked);  // as a click does
  EXPECT_EQ(core.List().PortMonitorRows()[1]->checked, 0);
  form.FindAction("m_monp_go")->trigger();
  EXPECT_FALSE(form.FindAction("m_monp_go")->isEnabled());
  EXPECT_TRUE(form.FindAction("m_monp_stop")->isEnabled());
  // An unchecked row is not polled: no job may target b, while a gets the first one.
  for (const core::JobPtr& job : Jobs().jobs) EXPECT_NE(job->pos, b) << std::hex << job->code;
  EXPECT_FALSE(Jobs().jobs.empty());
  EXPECT_EQ(Jobs().jobs.front()->pos, a);
  // While running, the checked row is black and the unchecked row is grey.
  EXPECT_EQ(Colour(view->topLevelItem(0)), QColor(0, 0, 0));
  EXPECT_EQ(Colour(second), QColor(128, 128, 128));
  // The device stops answering: bold red.
  {
    core::DeviceRecord& record = *core.List().Records().At(a);
    std::lock_guard<std::mutex> guard(record.runtime.lock);
    record.runtime.monitor.last_port_alive[0] = 0;
  }
  // Checking the row again while running makes it black at once, before any tick.
  second->setCheckState(0, Qt::Checked);
  EXPECT_EQ(core.List().PortMonitorRows()[1]->checked, 1);
  EXPECT_EQ(Colour(second), QColor(0, 0, 0));
  // This Tick redraws a, whose port 0 no longer answers: bold red with "Not Alive" in column 6.
  form.PortMonitor().Controller().Tick();
  EXPECT_EQ(Colour(view->topLevelItem(0)), QColor(255, 0, 0));
  EXPECT_TRUE(view->topLevelItem(0)->font(0).bold());
  EXPECT_EQ(view->topLevelItem(0)->text(6), "Not Alive");
  form.close();
}

TEST_F(MonitorViewsTest, SettingsCancelChangesNothingAndOkRebuildsTheColumns) {
  Target("127.0.1.1", 1, false);
  MainForm form(core, boxes, urls, help, mon_box, about_box);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // After the settings' load, whatever an earlier run of this program left.
  core.Settings().MonMusicFile = "/sounds/stored.wav";
  core.Settings().SvrMonItems = {0, 2, 1, 3};
  core.Settings().SvrMonPeriod = 3;
  form.ServerMonitor().ShowColumns();
  form.ServerMonitor().Fill();
  const core::ProgramSettings& set = core.Settings();
  // Copies to compare against after the dialog is left without OK.
  const std::vector<std::int32_t> items = set.SvrMonItems;
  const std::int32_t period = set.SvrMonPeriod;
  // Runs once the MonForm opens modally. It changes every field and then closes with BitBtn2, and
  // the checks below find none of the edits in the settings.
  test::WhenModal<MonForm>([](MonForm& dialog) {
    EXPECT_EQ(dialog.property("helpContext").toInt(), 2002);
    dialog.IncAllBtn->click();
    dialog.m_mon_period->setText("9");
    dialog.m_box->click();
    dialog.m_sndfile->setText("/sounds/other.wav");
    dialog.m_savelist->click();
    dialog.BitBtn2->click();
  });
  form.FindAction("m_mon_set")->trigger();
  EXPECT_EQ(set.SvrMonItems, items);
  EXPECT_EQ(set.SvrMonPeriod, period);
  EXPECT_FALSE(set.MonEventWindow);
  EXPECT_EQ(set.MonMusicFile, "/sounds/stored.wav");
  EXPECT_FALSE(set.SaveMonList);
  auto* view = form.findChild<QTreeWidget*>("m_mon_view");
  EXPECT_EQ(view->columnCount(), 5);

  // Include all and a period of 9, accepted with OK. Item 4 is appended and the view gains a sixth
  // column, which reads "---" for the one device.
  test::WhenModal<MonForm>([](MonForm& dialog) {
    dialog.IncAllBtn->click();
    dialog.m_mon_period->setText("9");
    dialog.m_okbtn->click();
  });
  // The twin mon_set opens the same dialog.
  form.FindAction("mon_set")->trigger();
  EXPECT_EQ(set.SvrMonItems, (std::vector<std::int32_t>{0, 2, 1, 3, 4}));
  EXPECT_EQ(set.SvrMonPeriod, 9);
  EXPECT_EQ(view->columnCount(), 6);
  ASSERT_EQ(view->topLevelItemCount(), 1);
  EXPECT_EQ(view->topLevelItem(0)->text(5), "---");
  // OK shows no message box.
  EXPECT_TRUE(boxes.shown.empty());
  // The next start of this test program finds the settings as they were.
  core.Settings().SvrMonItems = items;
  core.Settings().SvrMonPeriod = period;
  form.close();
}

TEST_F(MainFormTest, TheWindowAndTheDialogsMadeLaterCarryTheFlatLook) {
  MainForm form(core, boxes, urls, help, mon_box, about_box);
  // XPMenu1 is the main flat-look object and must own the menu bar, the named tool buttons and the
  // tool bar.
  auto* look = form.findChild<uikit::TXPMenu*>("XPMenu1");
  ASSERT_NE(look, nullptr);
  EXPECT_TRUE(look->Active());
  EXPECT_TRUE(look->GetIsMainXPMenu());
  EXPECT_EQ(uikit::XPItemHook::OwnerOf(form.findChild<QMenuBar*>("m_main_menu")), look);
  for (const char* button : {"ToolButton1", "ToolButton2", "m_cfg_btn", "ToolButton8", "ToolButton9"}) {
    EXPECT_EQ(uikit::XPItemHook::OwnerOf(form.findChild<QAction*>(button)), look) << button;
  }
  EXPECT_EQ(uikit::XPItemHook::OwnerOf(form.findChild<QToolBar*>("m_tool_bar")), look);
  QDialog dialog(&form);
  auto* edit = new QLineEdit(&dialog);
  // Pending events are handled before the check, so a line edit in a dialog made after the window
  // must be subclassed by the time they are done.
  QCoreApplication::processEvents();
  EXPECT_NE(uikit::TControlSubClass::Of(edit), nullptr);
}

// Esc and the title bar's close box on a question of the program answer
// Cancel, which no question takes as its go-ahead; only the No button says
// No.
TEST_F(MainFormTest, EscAndTheCloseBoxOnAQuestionAnswerCancelNotNo) {
  // Real Qt message boxes. WhenModal acts on each one once it is shown modally.
  QtMessageBoxes qt_boxes;
  const struct Case {
    const char* name;
    BoxButtons buttons;
    std::function<void(QMessageBox&)> act;
    // The answer Show must return. With only an OK button, Esc answers Ok.
    BoxAnswer answer;
  } cases[] = {
      {"Yes/No, Esc", BoxButtons::kYesNo, [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); },
       BoxAnswer::kCancel},
      {"Yes/No, close box", BoxButtons::kYesNo, [](QMessageBox& box) { box.close(); }, BoxAnswer::kCancel},
      {"Yes/No, No", BoxButtons::kYesNo, [](QMessageBox& box) { box.button(QMessageBox::No)->click(); },
       BoxAnswer::kNo},
      {"Yes/No, Yes", BoxButtons::kYesNo, [](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); },
       BoxAnswer::kYes},
      {"OK/Cancel, Esc", BoxButtons::kOkCancel, [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); },
       BoxAnswer::kCancel},
      {"OK/Cancel, close box", BoxButtons::kOkCancel, [](QMessageBox& box) { box.close(); }, BoxAnswer::kCancel},
      {"OK, Esc", BoxButtons::kOk, [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); },
       BoxAnswer::kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Armed before Show, which blocks inside the modal box until the case's action closes it.
    test::WhenModal<QMessageBox>(c.act);
    EXPECT_EQ(qt_boxes.Show(BoxKind::kConfirmation, "Do you want to save log before clearing log?", c.buttons),
              c.answer);
  }
}

TEST_F(MainFormTest, TheSaveQuestionClosedUnansweredKeepsTheLog) {
  auto form = ShowMainForm();
  core.Messages().AddMessage(1003, 2);
  core.Events().AddEvent("LV-7210S (127.0.1.1) is lost connection.", core::kEventKindServer);
  form->MessageTimerTick();
  // Every question is closed unanswered, so neither clear may remove the message or the event.
  boxes.dismiss = true;
  form->FindAction("m_msg_clear")->trigger();
  form->FindAction("m_monmsg_clear")->trigger();
  EXPECT_EQ(core.Messages().Rows().size(), 1u);
  EXPECT_EQ(core.Events().Rows().size(), 1u);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>(2, "Do you want to save log before clearing log?"));
  boxes.dismiss = false;
  boxes.agree = false;  // No: cleared without saving
  form->FindAction("m_msg_clear")->trigger();
  EXPECT_TRUE(core.Messages().Rows().empty());
  form->close();
}

// File > Exit with COM Mapping edits not applied: Esc on "Save and exit?"
// keeps the program open with its edits.
TEST_F(MainFormTest, TheExitQuestionClosedUnansweredKeepsTheWindowAndTheEdits) {
  auto form = ShowMainForm();
  // A port assignment marks the mapping changed but not applied, so exiting asks first.
  ASSERT_EQ(core.ComMapping().AssignComPorts(test::Device("127.0.1.1", 1)), commap::MapCheck::kOk);
  ASSERT_TRUE(core.ComMappingChanged());
  boxes.dismiss = true;
  // Dismissing the exit question keeps the window shown, the core running and the edits pending.
  form->FindAction("m_exit")->trigger();
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"COM port configuration is changed. Save and exit?"});
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(core.IsShutDown());
  EXPECT_TRUE(core.ComMappingChanged());
  // The next close asks again; No leaves the edits unapplied and ends.
  boxes.dismiss = false;
  boxes.agree = false;
  form->close();
  EXPECT_TRUE(core.IsShutDown());
  // Two boxes in all: the dismissed question and the one that close asked again.
  EXPECT_EQ(boxes.shown.size(), 2u);
}

}  // namespace
}  // namespace lv::ui
