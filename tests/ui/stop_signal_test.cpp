// Stop signals in the Qt program: the signal reaches the GUI thread through
// the event loop, ends a modal box with its answer that changes nothing, and
// the main window then closes without asking.
#include <gtest/gtest.h>

#include <signal.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include "lvadmin/ui/forms/main_form.h"
#include "lvadmin/ui/services/qt_services.h"
#include "lvadmin/ui/services/qt_stop_signals.h"
#include "tests/ui/main_window_fixture.h"

namespace lv::ui {
namespace {

class StopSignalTest : public test::QtAppTest {
 protected:
  // The loops ended by QCoreApplication::exit stay ended until the next
  // main loop starts: one short main loop makes later boxes modal again.
  static void ResetLoops() {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
  }
};

TEST_F(StopSignalTest, ASignalEndsTheOpenBoxWithTheAnswerThatChangesNothing) {
  // As a user's shell leaves them (a signal ignored at start stays ignored).
  for (int s : {SIGTERM, SIGINT, SIGHUP}) ::signal(s, SIG_DFL);
  std::vector<int> caught;
  QtStopSignals stop([&caught](int signal) {
    caught.push_back(signal);
    QCoreApplication::exit(0);
  });
  ASSERT_TRUE(stop.Active());
  // Raised while the box waits for its answer, as a kill from outside.
  QTimer::singleShot(50, [] { ::raise(SIGTERM); });
  QtMessageBoxes boxes;
  EXPECT_EQ(boxes.Show(BoxKind::kConfirmation, "Continue?", BoxButtons::kOkCancel), BoxAnswer::kCancel);
  EXPECT_EQ(caught, std::vector<int>{SIGTERM});
  // A box asked while the loops unwind returns at once, with the answer
  // that changes nothing: not No, which for "save first?" goes on without
  // saving.
  EXPECT_EQ(boxes.Show(BoxKind::kWarning, "Save and exit?", BoxButtons::kYesNo), BoxAnswer::kCancel);
  ResetLoops();
  // SIGINT and SIGHUP come the same way.
  caught.clear();
  QTimer::singleShot(20, [] {
    ::raise(SIGINT);
    ::raise(SIGHUP);
  });
  QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });  // a bound, never reached
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_EQ(caught, (std::vector<int>{SIGINT, SIGHUP}));
  ResetLoops();
}

TEST_F(StopSignalTest, AnUnattendedCloseAsksNothingAndLeavesTheChangedComMappingUnapplied) {
  for (bool unattended : {false, true}) {
    SCOPED_TRACE(unattended ? "stop signal" : "the user's close");
    test::MainWindowParts window(std::make_unique<test::ScriptedJobs>());
    ProgramCore& core = window.core;
    core.Settings().SvrMonItems.clear();
    core.Settings().PortMonItems.clear();
    ASSERT_EQ(core.ComMapping().AssignComPorts(test::Device("127.0.1.1", 1)), commap::MapCheck::kOk);
    ASSERT_TRUE(core.ComMappingChanged());
    window.boxes.agree = false;  // the user's close: "Save and exit?" No
    std::unique_ptr<MainForm> form = window.ShowMainForm();
    if (unattended) form->SetUnattendedClose();
    form->close();
    EXPECT_TRUE(core.IsShutDown());
    if (unattended) {
      EXPECT_TRUE(window.boxes.shown.empty());
    } else {
      EXPECT_EQ(window.boxes.Texts(), std::vector<std::string>{"COM port configuration is changed. Save and exit?"});
    }
  }
}

}  // namespace
}  // namespace lv::ui
