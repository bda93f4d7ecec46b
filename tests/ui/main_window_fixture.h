// The main window under test: a program core and the services the window
// is made with (scripted boxes and browser, no help, the alert box with a
// recording sound, the About box).
//
// MainWindowTest: a core whose jobs never reach a device (ScriptedJobs);
// the devices are put into the managed list by hand, as a search would.
// DevsimWindowTest (devsim_window_fixture.h): the real job queue against
// devsim devices on loopback.
#pragma once

#include <QTest>
#include <memory>

#include "lvadmin/ui/forms/main_form.h"
#include "tests/ui/fake_jobs.h"
#include "tests/ui/qt_app_fixture.h"
#include "tests/ui/test_devices.h"

namespace lv::ui::test {

// A job system whose jobs are FakeJobs': they finish when the test says.
class ScriptedJobs : public JobSystem, public core::DeviceJobSink {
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
  FakeJobs jobs;
};

// The scripted jobs of a core made with ScriptedJobs.
inline FakeJobs& JobsOf(ProgramCore& core) { return dynamic_cast<ScriptedJobs&>(core.Jobs()).jobs; }

// Everything a main window is made with. Needs the QApplication.
struct MainWindowParts {
  explicit MainWindowParts(std::unique_ptr<JobSystem> jobs, const StartSwitches& switches = {})
      : core(switches, std::move(jobs)) {}

  // The main window over the core, shown and exposed; `other_help` instead
  // of no help.
  std::unique_ptr<MainForm> ShowMainForm(HelpSystem* other_help = nullptr) {
    auto form = std::make_unique<MainForm>(core, boxes, urls, other_help ? *other_help : help, mon_box, about_box);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return form;
  }

  ProgramCore core;
  ScriptedBoxes boxes;
  RecordingUrls urls;
  NoHelpSystem help;
  FakeSound sound;
  MonBox mon_box{core.Settings(), sound};
  AboutBox about_box;
};

class MainWindowTest : public QtAppTest, public MainWindowParts {
 protected:
  MainWindowTest() : MainWindowParts(std::make_unique<ScriptedJobs>()) {}
  // The settings append their stored item lists at every load, as at a
  // program start with empty lists; each test is one such start. Questions
  // are answered No (the user's close does not save a changed mapping).
  void SetUp() override {
    core.Settings().SvrMonItems.clear();
    core.Settings().PortMonItems.clear();
    boxes.agree = false;
  }
  core::DevicePos AddManaged(const char* ip, std::uint8_t mac) { return AddManagedDevice(core.List(), ip, mac); }
  FakeJobs& Jobs() { return JobsOf(core); }
};

}  // namespace lv::ui::test
