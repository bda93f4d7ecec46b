// The main window offscreen: the start sequence, function switching, the
// device view's header sorting and the log drain.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTest>

#include "lvadmin/ui/forms/main_form.h"
#include "tests/ui/fake_jobs.h"
#include "tests/ui/qt_app_fixture.h"
#include "tests/ui/test_devices.h"

namespace lv::ui {
namespace {

class ScriptedJobSystem : public JobSystem, public core::DeviceJobSink {
 public:
  core::JobPtr EnqueueJob(core::DevicePos pos, std::uint32_t code, std::int32_t a1, std::int32_t a2,
                          bool release, std::optional<std::string> text) override {
    return jobs.EnqueueJob(pos, code, a1, a2, release, std::move(text));
  }
  void CancelDeviceJobs(core::DevicePos pos) override { jobs.CancelDeviceJobs(pos); }
  core::DeviceJobSink& Sink() override { return *this; }
  void Bind(core::RecordStore&, const core::DeviceSettings&) override {}
  void SetDebug(bool) override {}
  std::size_t ShutdownWorkers() override { return 0; }
  std::unique_ptr<core::RecordWorker> CreateWorker(core::DevicePos) override { return nullptr; }
  void QueueReleased(core::DevicePos, std::uint32_t, std::int32_t) override {}
  test::FakeJobs jobs;
};

class MainFormTest : public test::QtAppTest {
 protected:
  // The settings append their stored item lists at every load, as at a
  // program start with empty lists; each test is one such start.
  void SetUp() override {
    core.Settings().SvrMonItems.clear();
    core.Settings().PortMonItems.clear();
  }
  void AddManaged(const char* ip, std::uint8_t mac) {
    const _DS_INFO info = test::Device(ip, mac);
    core.List().ClearFoundList();
    core.List().AddFoundDevices(core.List().CurrentSearchToken(), &info, 1);
    core.List().MergeFoundDevices(false);
  }
  ProgramCore core{StartSwitches{}, std::make_unique<ScriptedJobSystem>()};
  test::RecordingBoxes boxes;
  test::NoUrls urls;
  NoHelpSystem help;
  test::FakeSound sound;
  MonBox mon_box{core.Settings(), sound};
  AboutBox about_box;
};

TEST_F(MainFormTest, ShowSelectsConfigurationAndTheTreeSwitchesFunctions) {
  MainForm form(core, boxes, urls, help, mon_box, about_box);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.CurrentFunction(), 0);
  EXPECT_EQ(form.windowTitle(), "Lorvane Administrator-Configuration");
  auto* tree = form.findChild<QTreeWidget*>("m_func_tree");
  ASSERT_NE(tree, nullptr);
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
  emit view->header()->sectionClicked(3);
  EXPECT_EQ(view->SortState(3), 1);
  EXPECT_EQ(view->SortState(0), 2);
  EXPECT_EQ(view->topLevelItem(0)->text(3), "127.0.1.9");  // by number, not text
  emit view->header()->sectionClicked(3);
  EXPECT_EQ(view->SortState(3), 0);
  EXPECT_EQ(view->topLevelItem(0)->text(3), "127.0.1.10");

  EXPECT_FALSE(form.FindAction("m_msg_clear")->isEnabled());
  core.Messages().AddMessage(1003, 2);
  form.MessageTimerTick();
  auto* log = form.findChild<QTreeWidget*>("m_msg_view");
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->topLevelItemCount(), 1);
  EXPECT_TRUE(form.FindAction("m_msg_clear")->isEnabled());
  EXPECT_FALSE(form.FindAction("m_locate_action")->isEnabled());
  ASSERT_NE(form.FindAction("cfg_locate"), nullptr);
  EXPECT_FALSE(form.FindAction("cfg_locate")->isEnabled());
  view->topLevelItem(0)->setSelected(true);
  EXPECT_TRUE(form.FindAction("m_locate_action")->isEnabled());
  EXPECT_TRUE(form.FindAction("cfg_locate")->isEnabled());  // the twin follows its action
  EXPECT_TRUE(form.FindAction("cfg_unlock")->isEnabled());
  form.close();
}

struct FunctionTools {
  int function;
  std::vector<const char*> shown;
};

TEST_F(MainFormTest, EachFunctionShowsItsOwnMenuAndToolButtons) {
  MainForm form(core, boxes, urls, help, mon_box, about_box);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const FunctionTools table[] = {
      {0, {"m_broadcastSearch", "m_searchByIP", "m_unlock", "m_webConsole"}},
      {1, {"m_monAdd", "m_svrm_del", "m_svrm_go"}},
      {2, {"m_monpAdd", "m_clt_del", "m_clt_go"}},
      {3, {"m_comAdd", "m_comp_del", "m_comp_apply"}},
      {4, {"m_iplocGo_", "m_iplocClear_"}},
  };
  const char* menus[5] = {"m_cfg_mnu", "m_svrmon_mnu", "m_portmon_mnu", "m_com_mnu", "m_iploc_mnu"};
  for (const auto& row : table) {
    const char* actions[5] = {"m_func_mag", "m_func_mon", "m_func_monport", "m_func_com", "m_func_iploc"};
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
  // Commands of later parts exist but stay disabled, whatever the rule says.
  EXPECT_FALSE(form.FindAction("m_mon_add")->isEnabled());
  EXPECT_FALSE(form.findChild<QAction*>("m_svrm_del")->isEnabled());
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
    ProgramCore debug_core{switches, std::make_unique<ScriptedJobSystem>()};
    MainForm form(debug_core, boxes, urls, help, mon_box, about_box);
    form.show();
    for (const char* name : {"UpgradeKernel1", "UpgradeKernel2", "UpgradeWeb1", "UpgradeWeb2"}) {
      auto* item = form.findChild<QAction*>(name);
      ASSERT_NE(item, nullptr) << name;
      EXPECT_EQ(item->isVisible(), debug) << name;
      // Upgrade Kernel is always enabled; Upgrade Web needs a selected row
      // (a hidden item is never enabled).
      EXPECT_EQ(item->isEnabled(), debug && std::string_view(name).starts_with("UpgradeKernel")) << name;
    }
    form.close();
  }
}

}  // namespace
}  // namespace lv::ui
