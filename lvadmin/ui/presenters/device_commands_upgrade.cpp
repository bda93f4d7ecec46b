// The firmware, kernel and web upgrades and Assign IP Address.
#include "lvadmin/core/jobs/op_codes.h"
#include "lvadmin/core/jobs/operation_lists.h"
#include "lvadmin/core/shared/address_text.h"
#include "lvadmin/ui/presenters/cfg_tables.h"
#include "lvadmin/ui/presenters/device_commands.h"
#include "lvadmin/ui/presenters/file_select.h"
#include "lvadmin/ui/presenters/upgrade_status.h"

namespace lv::ui {

std::uint32_t UpgradeOperation(UpgradeKind kind) {
  switch (kind) {
    case UpgradeKind::kFirmware: return core::op::kUpgradeWebKernel;
    case UpgradeKind::kKernel: return core::op::kUpgrade;
    case UpgradeKind::kWeb: return core::op::kUpgradeWeb;
  }
  return core::op::kUpgradeWebKernel;
}

void DeviceCommands::Upgrade(UpgradeKind kind) {
  // Devices of one device id; their type words may differ.
  const std::vector<core::DevicePos> selected = SameModelSelection(false);
  if (selected.empty()) return;
  const std::optional<std::string> file = s_.dialogs.ChooseFile(kFileFirmware);
  if (!file) return;
  UpgradeStatus status(s_.jobs, s_.texts, RecordProgressReader(s_.list.Records()));
  for (core::DevicePos pos : selected) {
    // Each job holds its own copy of the path.
    status.AddDevice(pos, {s_.jobs.EnqueueJob(pos, core::op::kLogin, 0, 0, false, std::nullopt),
                           s_.jobs.EnqueueJob(pos, core::op::kGetFsInfo, 0, 0, false, std::nullopt),
                           s_.jobs.EnqueueJob(pos, UpgradeOperation(kind), 0, 0, false, *file),
                           s_.jobs.EnqueueJob(pos, core::op::kLogout, 0, 0, false, std::nullopt)});
  }
  s_.dialogs.RunUpgradeStatus(status);
  status.Close();
  // The log says what happened to each device, not what was asked.
  for (const UpgradeStatus::Outcome& outcome : status.Outcomes()) {
    LogDevice(outcome.succeeded ? kMsgFirmwareUpdated : kMsgProcessFail, outcome.pos);
  }
}

void DeviceCommands::AssignIp() {
  const std::vector<core::DevicePos> selected = s_.view.SelectedDevices();
  if (selected.empty() || !CheckNotLocked(selected)) return;
  const std::optional<std::vector<std::string>> addresses = s_.dialogs.AskAddresses(selected);
  if (!addresses || addresses->size() != selected.size()) return;
  int result = 0;
  {
    JobListRunner runner(s_.jobs, JobListRunner::kSubmitAll, FailureLogger());
    const std::vector<int> tags{kTagIp};
    for (std::size_t k = 0; k < selected.size(); ++k) {
      const core::DevicePos pos = selected[k];
      const core::DeviceSettings& own = s_.list.Records().At(pos)->settings;
      // The new address travels in the operations' arguments, so each
      // device gets its own although the work record ends up as the last's.
      core::DeviceSettings& work = s_.list.WorkRecord();
      work = own;
      work.info.reach_ip = core::IpFromTypedText((*addresses)[k], true);
      core::QueueSetConfigOps(runner, pos, work, tags, own);
      LogDevice(kMsgIpChanged, pos);
    }
    result = RunJobs(runner);
  }
  if (result == kResultSucceeded) {
    s_.view.RefreshDeviceView();
  } else if (result == kResultFailed) {
    JobsFailed(kErrSetConfigFail, true);
  } else {
    Builtin(kErrProcessAbort, BoxKind::kInformation);
  }
}

}  // namespace lv::ui
