// A main window on a real program core (its job queue, workers and
// device-control library), offscreen, for the tests that reach devices
// on loopback: devsim's, or the driver's channels.
#pragma once

#include "lvadmin/ui/app/job_system.h"
#include "tests/ui/main_window_fixture.h"

namespace lv::ui::test {

template <typename Fixture = ::testing::Test>
class RealCoreWindowTest : public WithQtApp<Fixture>, public MainWindowParts {
 protected:
  RealCoreWindowTest() : MainWindowParts(MakeCoreJobSystem()) {}

  void ShowWindow() { form_ = ShowMainForm(); }
  // Closes the window unless the test did, as the user would.
  void CloseWindow() {
    if (form_ && form_->isVisible()) form_->close();
    form_.reset();
  }
  void Trigger(const char* action) { form_->FindAction(action)->trigger(); }

  std::unique_ptr<MainForm> form_;
};

}  // namespace lv::ui::test
