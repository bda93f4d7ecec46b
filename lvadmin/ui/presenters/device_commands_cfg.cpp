// Configure, Export Configuration and Import Configuration: read the
// selected devices' settings, let the user edit them or choose a file, and
// write the ticked groups back.
#include <algorithm>
#include <memory>
#include <system_error>

#include "lvadmin/core/cfgfile/cfg_export.h"
#include "lvadmin/core/cfgfile/cfg_import.h"
#include "lvadmin/core/devices/device_layouts.h"
#include "lvadmin/core/jobs/op_codes.h"
#include "lvadmin/core/jobs/operation_lists.h"
#include "lvadmin/core/logs/log_entry_format.h"
#include "lvadmin/core/texts/string_table.h"
#include "lvadmin/ui/presenters/cfg_dialog.h"
#include "lvadmin/ui/presenters/device_commands.h"
#include "lvadmin/ui/presenters/file_select.h"
#include "lvadmin/ui/presenters/login_refusal.h"

namespace lv::ui {
namespace {

// Compared with RunCfgDialog's result; IdleCommandDialogs gives 2 for Cancel.
constexpr int kDialogOk = 1;  // the configuration dialog's OK

}  // namespace

// Always the built-in table's text, whatever the message file says.
void DeviceCommands::Builtin(int number, BoxKind kind) {
  s_.boxes.Tell(kind, std::string(core::BuiltinText(number)));
}

// Every job list that can refuse a login goes through here, so login_refused_ reflects the latest
// such window. Locate and AfterSearch call RunJobList directly and leave it unchanged.
int DeviceCommands::RunJobs(JobListRunner& runner) {
  const int result = s_.dialogs.RunJobList(runner);
  login_refused_ = runner.LoginRefused();
  return result;
}

// builtin picks the built-in table over the message file. WithUnlockAdvice receives login_refused_
// as left by the last RunJobs.
void DeviceCommands::JobsFailed(int number, bool builtin) {
  const std::string text = builtin ? std::string(core::BuiltinText(number)) : s_.texts.GetErrorMessageText(number);
  s_.boxes.Tell(BoxKind::kError, WithUnlockAdvice(s_.texts, text, login_refused_));
}

// Built fresh for each dialog. The failure logger inside captures this DeviceCommands.
CfgServices DeviceCommands::CfgDialogServices() {
  return CfgServices{s_.texts, s_.boxes, s_.jobs, s_.dialogs, s_.list.Records(), FailureLogger()};
}

// Each device is checked for a lock before its model, in selection order, so the first offending
// device decides which error shows. The first device is compared with itself and always matches.
std::vector<core::DevicePos> DeviceCommands::SameModelSelection(bool compare_type_word) {
  const std::vector<core::DevicePos> selected = s_.view.SelectedDevices();
  if (selected.empty()) return {};
  // The first device is the reference; e.g. with compare_type_word false, two devices with equal
  // dev_id but different dev_type both pass.
  const _DS_INFO first = s_.list.Records().InfoAt(selected.front());
  for (core::DevicePos pos : selected) {
    const core::DeviceRecord* record = s_.list.Records().At(pos);
    if (record != nullptr && core::IsLocked(*record)) {
      Error(kErrLocked);
      return {};
    }
    const _DS_INFO info = s_.list.Records().InfoAt(pos);
    if (info.dev_id != first.dev_id || (compare_type_word && info.dev_type != first.dev_type)) {
      Error(kErrSameModel);
      return {};
    }
  }
  return selected;
}

int DeviceCommands::ReadConfigurations(const std::vector<core::DevicePos>& devices, bool cancel_first) {
  JobListRunner runner(s_.jobs, JobListRunner::kSubmitAll, FailureLogger());
  for (core::DevicePos pos : devices) {
    // Jobs left from earlier commands would only delay the reading.
    if (cancel_first) s_.jobs.CancelDeviceJobs(pos);
    // At(pos) is dereferenced without a null check, so every position passed here must have a
    // record.
    core::QueueGetConfigOps(runner, pos, s_.list.Records().At(pos)->settings);
  }
  return RunJobs(runner);
}

int DeviceCommands::WriteConfigurations(const std::vector<core::DevicePos>& devices,
                                        const std::vector<int>& tags) {
  JobListRunner runner(s_.jobs, JobListRunner::kSubmitAll, FailureLogger());
  for (core::DevicePos pos : devices) {
    // Each device is compared with its own settings as last read, so a value
    // that differs on this device is written to it.
    core::QueueSetConfigOps(runner, pos, s_.list.WorkRecord(), tags, s_.list.Records().At(pos)->settings);
    // The log entry is added when the jobs are queued, before the window runs.
    LogDevice(kMsgConfigChanged, pos);
  }
  return RunJobs(runner);
}

void DeviceCommands::Configure() {
  const std::vector<core::DevicePos> selected = s_.view.SelectedDevices();
  if (selected.empty() || !CheckNotLocked(selected)) return;
  // Devices of different models may be configured together: the dialog
  // shows the first one's settings.
  const int read = ReadConfigurations(selected, true);
  if (read == kResultFailed) {
    Error(kErrLoadConfigFail);
    return;
  }
  if (read != kResultSucceeded) {
    Error(kErrProcessAbort, BoxKind::kInformation);
    return;
  }
  const core::DevicePos first = selected.front();
  // The dialog is built from a heap copy of the first device's settings, and the copy is freed as
  // soon as the dialog exists.
  auto copy = std::make_unique<core::DeviceSettings>(s_.list.Records().At(first)->settings);
  CfgDialog dialog(CfgDialogServices(), *copy, {first, static_cast<int>(selected.size())});
  copy.reset();
  // Any result but OK ends the command without writing.
  if (s_.dialogs.RunCfgDialog(dialog) != kDialogOk) return;
  // The edited record becomes the list's work record, which WriteConfigurations compares with each
  // device's own settings.
  s_.list.WorkRecord() = dialog.Record();
  // Only the tags the dialog reports as changed are queued for writing.
  const int written = WriteConfigurations(selected, dialog.ChangedTags());
  if (written == kResultSucceeded) {
    Builtin(kMiscConfigApplied, BoxKind::kInformation);
    // The view is refreshed only after a successful write.
    s_.view.RefreshDeviceView();
  } else if (written == kResultFailed) {
    JobsFailed(kErrSetConfigFail);
  } else {
    Error(kErrProcessAbort, BoxKind::kInformation);
  }
}

void DeviceCommands::ExportConfiguration() {
  const std::vector<core::DevicePos> selected = s_.view.SelectedDevices();
  // Export needs exactly one selected device, and it must not be locked.
  if (selected.empty() || !CheckOneDevice(selected) || !CheckNotLocked(selected)) return;
  const std::optional<std::string> file = s_.dialogs.ChooseFile(kFileConfig | kFileSave);
  if (!file) return;
  const core::DevicePos pos = selected.front();
  int result = 0;
  {
    JobListRunner runner(s_.jobs, JobListRunner::kSubmitAll, FailureLogger());
    core::QueueGetConfigOps(runner, pos, s_.list.Records().At(pos)->settings);
    // The mail account is read inside a session of its own.
    for (std::uint32_t code : {core::op::kLogin, core::op::kGetMailAccount, core::op::kLogout}) {
      runner.AddCommand(pos, code, 0, 0, true);
    }
    result = RunJobs(runner);
  }
  if (result == kResultFailed) {
    JobsFailed(kErrLoadConfigFail);
    return;
  }
  if (result != kResultSucceeded) {
    Error(kErrProcessAbort, BoxKind::kInformation);
    return;
  }
  // Only a file that was written is reported as exported.
  const std::error_code error = core::ExportConfig(s_.list.Records().At(pos)->settings, *file);
  if (error) {
    s_.boxes.Tell(BoxKind::kError, ExportFailureText(*file, error.message()));
    return;
  }
  Builtin(kMiscExportOk, BoxKind::kInformation);
}

void DeviceCommands::ImportConfiguration() {
  const std::vector<core::DevicePos> selected = SameModelSelection(true);
  if (selected.empty()) return;
  const int read = ReadConfigurations(selected, false);
  // Cancel is tested first here, and every other unsuccessful result counts as a load failure: the
  // reverse of Configure's order.
  if (read == kResultCancelled) {
    Error(kErrProcessAbort, BoxKind::kInformation);
    return;
  }
  if (read != kResultSucceeded) {
    Error(kErrLoadConfigFail);
    return;
  }
  // The last selected device's settings seed the import, while the dialog is given the first
  // device. With one device they are the same.
  auto copy = std::make_unique<core::DeviceSettings>(s_.list.Records().At(selected.back())->settings);
  // The file is chosen only after the reading, so a cancelled choice still leaves the reading jobs
  // run.
  const std::optional<std::string> file = s_.dialogs.ChooseFile(kFileConfig);
  if (!file) return;
  std::vector<std::int32_t> tags;
  // The file is read into the copy and fills tags, which become the dialog's modify tags.
  // kImportOtherModel and any other non-OK result give different built-in errors.
  const std::int32_t imported = core::ImportConfig(*copy, *file, tags);
  if (imported == core::kImportOtherModel) {
    Builtin(kErrCfgNotForModel, BoxKind::kError);
    return;
  }
  if (imported != core::kImportOk) {
    Builtin(kErrFileFormat, BoxKind::kError);
    return;
  }
  // One address from the file would reach every selected device: the
  // review leaves the IP group out, and the log says so.
  const int count = static_cast<int>(selected.size());
  CfgDialog dialog(CfgDialogServices(), *copy, {selected.front(), count});
  copy.reset();
  // The imported tags are converted from int32 to int for the dialog.
  dialog.SetModifyTags(std::vector<int>(tags.begin(), tags.end()));
  dialog.SetImportReview();
  // Logged only when more than one device is selected and the imported tags hold the IP group;
  // e.g. 3 devices logs the message with count 3.
  if (count > 1 && std::find(tags.begin(), tags.end(), kTagIp) != tags.end()) {
    s_.log.AddMessage(core::kMsgImportIpLeftOut, static_cast<std::uint32_t>(count));
  }
  if (s_.dialogs.RunCfgDialog(dialog) != kDialogOk) return;
  s_.list.WorkRecord() = dialog.Record();
  const int written = WriteConfigurations(selected, dialog.ChangedTags());
  if (written == kResultSucceeded) {
    s_.view.RefreshDeviceView();
    Builtin(kMiscImportOk, BoxKind::kInformation);
  } else if (written == kResultFailed) {
    // Import reports through the built-in table, while Configure uses the message-file text for
    // the same failure.
    JobsFailed(kErrSetConfigFail, true);
  } else {
    Builtin(kErrProcessAbort, BoxKind::kInformation);
  }
}

std::string ExportFailureText(const std::string& path, const std::string& reason) {
  return "Export Configuration failed: the file " + path + " could not be written (" + reason + ").";
}

}  // namespace lv::ui
