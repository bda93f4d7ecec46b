// The program's help: the help object the main window makes and releases,
// with a stand-in control (calls recorded) and, end to end, with the real
// control and the built help file: F1 and the Help command open the viewer
// at the window's page, and closing the main window closes the viewer.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <filesystem>
#include <fstream>

#include "lvadmin/ui/forms/main_form.h"
#include "lvadmin/ui/services/qt_help_system.h"
#include "lvadmin/uikit/help/d6_on_help_fix.h"
#include "lvadmin/uikit/help/f1_help_filter.h"
#include "lvadmin/uikit/help/hh.h"
#include "lvadmin/uikit/help/hh_funcs.h"
#include "platform/os/program_files.h"
#include "tests/hhctrl/hostile_help_files.h"
#include "tests/support/temp_store.h"
#include "tests/ui/main_window_fixture.h"
#include "tests/ui/when_modal.h"
#include "tests/uikit_help/help_test_support.h"

namespace lv::ui {
namespace {

// The help units started as the program's main starts them.
class HelpTest : public test::QtAppTest, public test::MainWindowParts {
 protected:
  HelpTest() : MainWindowParts(std::make_unique<test::ScriptedJobs>()) {}
  void Start(const std::string& control) {
    if (!control.empty()) uikit::test::RegisterControl(control);
    uikit::InitHhUnit();
    uikit::InitHhFuncs({"/proc/lvadmin", {"lvadmin"}});
    uikit::InitD6OnHelpFix();
    uikit::InstallF1HelpFilter(*app_);
  }
  void TearDown() override {
    uikit::FinalizeD6OnHelpFix();
    uikit::FinalizeHhUnit();
  }
  static int ViewerCount() {
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) count += w->objectName() == "lv_help_viewer" && w->isVisible();
    return count;
  }
  static QWidget* Viewer() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() == "lv_help_viewer") return w;
    }
    return nullptr;
  }
  uikit::test::RecordingServices services;
};

TEST_F(HelpTest, NoControlRegisteredShowsHtmlHelpNotLoadedAndSendsNothing) {
  Start("");
  HtmlHelpSystem help;
  CreateProgramHelp(help, "./lvadmin.chm", boxes, false);
  EXPECT_FALSE(help.Loaded());
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"HTML Help not loaded"}));
  EXPECT_FALSE(help.ShowContext(1001));
  EXPECT_EQ(services.warnings, (std::vector<std::string>{"MS Html Help is not installed on this PC."}));
  help.Release();
}

TEST_F(HelpTest, AControlFileThatIsGoneShowsHtmlHelpNotLoaded) {
  Start("/no/such/folder/hhctrl.so");
  HtmlHelpSystem help;
  CreateProgramHelp(help, "./lvadmin.chm", boxes, false);
  EXPECT_FALSE(help.Loaded());
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"HTML Help not loaded"}));
}

TEST_F(HelpTest, AControlWithoutHtmlHelpAIsNotLoadedAndNeverCalled) {
  // Held open here, so that its record of calls outlives the bridge's unload.
  void* held = dlopen(uikit::test::kFakeControlWithoutA.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(held, nullptr);
  Start(uikit::test::kFakeControlWithoutA);
  {
    HtmlHelpSystem help;
    CreateProgramHelp(help, "./lvadmin.chm", boxes, false);
    EXPECT_FALSE(help.Loaded());
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"HTML Help not loaded"}));
    EXPECT_FALSE(help.ShowContext(1005));
    help.Release();
  }
  // No 28, no 15, no 18, no 29: not through either entry.
  EXPECT_EQ(uikit::test::FakeCalls(uikit::test::kFakeControlWithoutA), "");
  dlclose(held);
}

TEST_F(HelpTest, TheSessionOpensAtCreationAndEndsAfterEveryWindowIsClosed) {
  Start(uikit::test::kFakeControl);
  HtmlHelpSystem help;
  CreateProgramHelp(help, "./lvadmin.chm", boxes, false);
  EXPECT_TRUE(help.Loaded());
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_TRUE(help.ShowContext(1004));
  help.Release();
  EXPECT_EQ(uikit::test::FakeCalls(uikit::test::kFakeControl),
            "A 28 &cookie [];A 15 1004 [./lvadmin.chm];A 18 0 [];A 29 77 [];");
  EXPECT_EQ(uikit::AppHelp().OnHelp().owner, nullptr);
  help.Release();  // once only
  EXPECT_EQ(uikit::test::FakeCalls(uikit::test::kFakeControl),
            "A 28 &cookie [];A 15 1004 [./lvadmin.chm];A 18 0 [];A 29 77 [];");
}

// The main window with the real control and the built help file.
class HelpEndToEndTest : public HelpTest {
 protected:
  void SetUp() override {
    Start(LV_HHCTRL_PATH);
    ASSERT_TRUE(uikit::HhGlobals().hhInstalled);
    CreateProgramHelp(html_help, LV_HELP_FILE, boxes, false);
    ASSERT_TRUE(html_help.Loaded());
    form = ShowMainForm(&html_help);
  }
  void TearDown() override {
    form.reset();
    html_help.Release();
    HelpTest::TearDown();
  }
  // The page the viewer shows (its window is titled by the help file).
  static QString ShownPage() {
    QWidget* viewer = Viewer();
    if (viewer == nullptr || !viewer->isVisible()) return QString();
    return viewer->findChild<QTextBrowser*>("lv_help_browser")->documentTitle();
  }

  HtmlHelpSystem html_help;
  std::unique_ptr<MainForm> form;
};

TEST_F(HelpEndToEndTest, F1OnTheServerMonitorListOpensItsPage) {
  form->SelectFunction(1);
  auto* view = form->findChild<QWidget*>("m_mon_view");
  ASSERT_NE(view, nullptr);
  view->setFocus();
  QTest::keyClick(view, Qt::Key_F1);
  EXPECT_EQ(ShownPage(), "Server Monitor");
  QWidget* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->findChild<QTextBrowser*>("lv_help_browser")->documentTitle(), "Server Monitor");
  EXPECT_TRUE(services.warnings.empty());
  // The function tree's help follows the chosen function.
  auto* tree = form->findChild<QWidget*>("m_func_tree");
  form->SelectFunction(3);
  QTest::keyClick(tree, Qt::Key_F1);
  EXPECT_EQ(ShownPage(), "COM Mapping");
  EXPECT_EQ(ViewerCount(), 1);
}

TEST_F(HelpEndToEndTest, TheHelpCommandShowsTheMainWindowsPage) {
  form->FindAction("m_help")->trigger();
  EXPECT_EQ(ShownPage(), "Lorvane Administrator");
  // So does F1 on the window itself, and on a control without help of its own.
  Viewer()->close();
  QTest::keyClick(form->findChild<QWidget*>("m_msg_view"), Qt::Key_F1);
  EXPECT_EQ(ShownPage(), "Lorvane Administrator");
}

TEST_F(HelpEndToEndTest, F1InAnOpenFunctionMenuShowsItsFunctionsPage) {
  auto* menu = form->findChild<QMenu*>("m_iploc_menu");
  ASSERT_NE(menu, nullptr);
  menu->popup(form->mapToGlobal(QPoint(20, 20)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  QTest::keyClick(menu, Qt::Key_F1);
  EXPECT_EQ(ShownPage(), "IP Address Report");
}

TEST_F(HelpEndToEndTest, F1InAModalDialogCarrying2003ShowsThatPage) {
  QDialog dialog(form.get());
  dialog.setObjectName("m_mon_form");
  dialog.setProperty("helpContext", 2003);
  auto* period = new QLineEdit(&dialog);
  period->setObjectName("m_mon_period");
  (new QVBoxLayout(&dialog))->addWidget(period);
  // The viewer is open already, behind the dialog.
  form->FindAction("m_help")->trigger();
  QString seen;
  QWindow* transient_parent = nullptr;
  QTimer::singleShot(0, &dialog, [&] {
    period->setFocus();
    QTest::keyClick(period, Qt::Key_F1);
    seen = ShownPage();
    // A window of the modal dialog's own, which the dialog does not block.
    transient_parent = Viewer()->windowHandle()->transientParent();
    dialog.reject();
  });
  dialog.exec();
  EXPECT_EQ(seen, "Port Monitor Settings");
  EXPECT_EQ(transient_parent, dialog.windowHandle());
}

// F1 in a dialog that has a help context of its own shows that page, from
// any of its controls: before, the Add Device Servers dialog showed the
// main page, the IP Address Report's settings the report's page, and the
// Port Monitor's settings the Server Monitor's from their pages and
// "Load Default".
TEST_F(HelpEndToEndTest, F1InEachDialogWithItsOwnHelpShowsItsPage) {
  const struct Case {
    const char* function;  // chosen first, so that the command is enabled
    const char* command;
    const char* control;   // F1 is pressed here
    const char* page;
  } cases[] = {
      {"m_func_mon", "m_mon_add", "m_ip", "Add Lorvane"},
      {"m_func_iploc", "m_iploc_set", "m_iploc_port", "IP Location Settings"},
      {"m_func_monport", "m_monp_set", "m_default", "Port Monitor Settings"},
      {"m_func_monport", "m_monp_set", "m_mon_period", "Port Monitor Settings"},
      {"m_func_mon", "m_mon_set", "m_default", "Server Monitor Settings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.control);
    form->FindAction(c.function)->trigger();
    QString seen;
    test::WhenModal<QDialog>([&](QDialog& dialog) {
      auto* control = dialog.findChild<QWidget*>(c.control);
      if (control == nullptr) {
        ADD_FAILURE() << "no " << c.control;
      } else {
        control->setEnabled(true);
        control->setFocus();
        QTest::keyClick(control, Qt::Key_F1);
        seen = ShownPage();
      }
      dialog.reject();
    });
    form->FindAction(c.command)->trigger();
    EXPECT_EQ(seen, c.page);
  }
}

TEST_F(HelpEndToEndTest, ClosingTheMainWindowClosesTheViewer) {
  form->FindAction("m_help")->trigger();
  QPointer<QWidget> viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  form->close();
  EXPECT_TRUE(viewer.isNull());
  EXPECT_EQ(ViewerCount(), 0);
  // The help hook is gone with the window: F1 requests reach nobody's hook.
  EXPECT_EQ(uikit::AppHelp().OnHelp().owner, nullptr);
}

// lvadmin's Help with a damaged or hostile help file: a message, no viewer,
// and the program goes on.
TEST_F(HelpTest, TheHelpCommandWithADamagedHelpFileEndsInAMessage) {
  Start(LV_HHCTRL_PATH);
  const std::string dir = lvtest::MakeTempDir("hostile-help");
  for (const hhtest::HostileHelpFile& file : hhtest::HostileHelpFiles(hhtest::ReadWholeFile(LV_HELP_FILE))) {
    const std::string path = dir + "/" + file.name;
    std::ofstream(path, std::ios::binary) << file.bytes;
    services.warnings.clear();
    {
      HtmlHelpSystem help;
      CreateProgramHelp(help, path, boxes, false);
      ASSERT_TRUE(help.Loaded());
      const std::unique_ptr<MainForm> form = ShowMainForm(&help);
      form->FindAction("m_help")->trigger();
      EXPECT_EQ(services.warnings, (std::vector<std::string>{"Unknown error returned by HHHelpContext"})) << path;
      EXPECT_EQ(ViewerCount(), 0) << path;
      help.Release();
    }
  }
  lvtest::RemoveTree(dir);
}

// Fault: with a help file whose main topic was a table of megabytes, the
// Help command kept lvadmin's window thread in the viewer's layout for
// many seconds. The page is refused at once: a message, no viewer.
TEST_F(HelpTest, TheHelpCommandWithAHeavyTopicPageEndsInAMessage) {
  Start(LV_HHCTRL_PATH);
  HtmlHelpSystem help;
  CreateProgramHelp(help, LV_HEAVY_PAGES_FILE, boxes, false);
  ASSERT_TRUE(help.Loaded());
  const std::unique_ptr<MainForm> form = ShowMainForm(&help);
  form->FindAction("m_help")->trigger();
  EXPECT_EQ(services.warnings, (std::vector<std::string>{"Unknown error returned by HHHelpContext"}));
  EXPECT_EQ(ViewerCount(), 0);
  help.Release();
}

// The program's help file is the one beside the program, never one that
// somebody put in the folder the program was started from.
TEST(ProgramHelpFile, IsBesideTheProgramNeverInTheCurrentFolder) {
  const std::string dir = lvtest::MakeTempDir("planted-help");
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  std::ofstream("lvadmin.chm") << "planted";
  EXPECT_EQ(ProgramHelpFile(), lv::os::ProgramFolder() + "/lvadmin.chm");
  std::filesystem::current_path(cwd);
  lvtest::RemoveTree(dir);
}

}  // namespace
}  // namespace lv::ui
