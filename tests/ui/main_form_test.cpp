// The main window offscreen: the start sequence, function switching, the
// device view's header sorting and the log drain.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include "lvadmin/ui/forms/main_form.h"
#include "tests/ui/fake_jobs.h"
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

class NoBoxes : public MessageBoxes {
 public:
  BoxAnswer Show(BoxKind, const std::string& text, BoxButtons) override {
    shown.push_back(text);
    return BoxAnswer::kNo;
  }
  std::vector<std::string> shown;
};

class NoUrls : public UrlOpener {
 public:
  bool Open(const std::string&) override { return true; }
};

class MainFormTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_ui_main_form";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
  }
  // The application goes before the process's exit handlers run, or Qt's
  // own globals would be gone when it is destroyed.
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }
  static inline QApplication* app_ = nullptr;
  void AddManaged(const char* ip, std::uint8_t mac) {
    const _DS_INFO info = test::Device(ip, mac);
    core.List().ClearFoundList();
    core.List().AddFoundDevices(core.List().CurrentSearchToken(), &info, 1);
    core.List().MergeFoundDevices(false);
  }
  ProgramCore core{StartSwitches{}, std::make_unique<ScriptedJobSystem>()};
  NoBoxes boxes;
  NoUrls urls;
  NoHelpSystem help;
  MonBox mon_box;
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
  view->topLevelItem(0)->setSelected(true);
  EXPECT_TRUE(form.FindAction("m_locate_action")->isEnabled());
  form.close();
}

}  // namespace
}  // namespace lv::ui
