// The Configuration commands over a device list, with scripted windows,
// boxes, browser and jobs: the search "finds" the devices in `to_find`,
// job windows run to their end, the dialogs give the scripted answers.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lvadmin/ui/presenters/device_commands.h"
#include "tests/core/recording_jobs.h"
#include "tests/ui/fake_jobs.h"
#include "tests/ui/fake_services.h"
#include "tests/ui/job_windows.h"
#include "tests/ui/test_devices.h"

namespace lv::ui::test {

class DeviceCommandsFixture : public ::testing::Test, public RunningJobWindows, public DeviceViewHost {
 protected:
  // CommandDialogs
  void RunSearch(std::uint32_t target) override {
    searched.push_back(target);
    list.ClearFoundList();
    for (const _DS_INFO& info : to_find) list.AddFoundDevices(list.CurrentSearchToken(), &info, 1);
  }
  std::optional<std::string> AskIpAddress() override { return ip_answer; }
  std::optional<std::string> AskPassword() override { return password_answer; }
  void ShowLocate(core::DevicePos pos) override { located.push_back(pos); }
  // DeviceViewHost
  std::vector<core::DevicePos> SelectedDevices() const override { return selected; }
  void RefreshDeviceView() override { ++refreshes; }

  core::RecordingJobs sink;
  core::TDsList list{&sink};
  FakeJobs jobs;
  core::TDsMessage log{core::ProcessTexts()};
  ScriptedBoxes boxes;
  RecordingUrls urls;
  DeviceCommands commands{CommandServices{list, jobs, core::ProcessTexts(), log, *this, boxes, urls, *this}};

  std::vector<_DS_INFO> to_find;
  std::vector<std::uint32_t> searched;
  std::optional<std::string> ip_answer, password_answer;
  std::vector<core::DevicePos> selected, located;
  int refreshes = 0;
};

}  // namespace lv::ui::test
