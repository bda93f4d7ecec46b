// A main window over a core whose jobs never reach a device: the devices
// are put into the managed list by hand, as a search would.
#pragma once

#include <QTest>
#include <memory>

#include "lvadmin/ui/forms/main_form.h"
#include "tests/ui/fake_jobs.h"
#include "tests/ui/qt_app_fixture.h"
#include "tests/ui/test_devices.h"

namespace lv::ui::test {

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

class MainWindowTest : public QtAppTest {
 protected:
  void SetUp() override {
    core.Settings().SvrMonItems.clear();
    core.Settings().PortMonItems.clear();
  }
  // The device joins the managed list as a broadcast search would add it.
  core::DevicePos AddManaged(const char* ip, std::uint8_t mac) {
    const _DS_INFO info = Device(ip, mac);
    core.List().ClearFoundList();
    core.List().AddFoundDevices(core.List().CurrentSearchToken(), &info, 1);
    core.List().MergeFoundDevices(false);
    return core.List().ManagedIndexAt(core.List().ManagedCount() - 1);
  }
  std::unique_ptr<MainForm> ShowMainForm() {
    auto form = std::make_unique<MainForm>(core, boxes, urls, help, mon_box, about_box);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return form;
  }

  ProgramCore core{StartSwitches{}, std::make_unique<ScriptedJobs>()};
  RecordingBoxes boxes;
  NoUrls urls;
  NoHelpSystem help;
  FakeSound sound;
  MonBox mon_box{core.Settings(), sound};
  AboutBox about_box;
};

}  // namespace lv::ui::test
