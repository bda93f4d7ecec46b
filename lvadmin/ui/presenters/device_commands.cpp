/*
 * Runs the search, locate, unlock and web-console commands over the services in CommandServices.
 * Each command reads the view's selection and queues device operations in a JobListRunner, which
 * the dialogs' job-list window runs. The window's result (succeeded, failed or otherwise) then
 * picks a message box, log entries and a device-view refresh. A search runs the search window
 * first, then reads kernel information for every found device before merging them into the list.
 * The login refusals that RunJobs records in login_refused_ add advice to a failed unlock.
 */
#include "lvadmin/ui/presenters/device_commands.h"

#include <arpa/inet.h>

#include <cstdio>

#include "lvadmin/core/devices/device_layouts.h"
#include "lvadmin/core/jobs/op_codes.h"
#include "lvadmin/core/shared/address_text.h"
#include "lvadmin/ui/presenters/device_view.h"
#include "lvadmin/ui/presenters/login_refusal.h"

namespace lv::ui {

std::string WebConsoleUrl(std::uint32_t reach_ip) {
  const std::uint32_t host = ntohl(reach_ip);
  char text[32];
  std::snprintf(text, sizeof text, "http://%u.%u.%u.%u", (host >> 24) & 0xFFu, (host >> 16) & 0xFFu,
                (host >> 8) & 0xFFu, host & 0xFFu);
  return text;
}

void DeviceCommands::Error(int number, BoxKind kind) {
  s_.boxes.Tell(kind, s_.texts.GetErrorMessageText(number));
}

void DeviceCommands::LogDevice(int number, core::DevicePos pos) {
  s_.log.AddDeviceMessage(number, s_.list.Records().InfoAt(pos));
}

// The lambda captures this, so any runner holding it must not outlive this DeviceCommands.
JobListRunner::FailureLog DeviceCommands::FailureLogger() {
  return [this](int number, core::DevicePos pos) { LogDevice(number, pos); };
}

bool DeviceCommands::CheckOneDevice(const std::vector<core::DevicePos>& selected) {
  if (selected.size() == 1) return true;
  Error(kErrOneDevice);
  return false;
}

bool DeviceCommands::CheckNotLocked(const std::vector<core::DevicePos>& selected) {
  for (core::DevicePos pos : selected) {
    const core::DeviceRecord* record = s_.list.Records().At(pos);
    // A position with no record is passed over, not refused.
    if (record != nullptr && core::IsLocked(*record)) {
      Error(kErrLocked);
      return false;
    }
  }
  return true;
}

void DeviceCommands::AfterSearch(bool keep, bool log_found, bool warn_duplicates) {
  // Taken before MergeFoundDevices, so both the kernel-information jobs and the logged count use
  // this search's results.
  const std::vector<core::DevicePos> found = s_.list.FoundSnapshot();
  if (!found.empty()) {
    JobListRunner runner(s_.jobs, JobListRunner::kSubmitAll, FailureLogger());
    for (core::DevicePos pos : found) {
      runner.AddServer(pos);
      // Each device gets its server entry before its command, the order every runner in these
      // commands is fed.
      runner.AddCommand(pos, core::op::kGetKernelInfo, 0, 0, true);
    }
    s_.dialogs.RunJobList(runner);  // its result is not examined
  }
  s_.list.MergeFoundDevices(keep);
  if (log_found && !found.empty()) s_.log.AddMessage(kMsgFoundDevices, static_cast<std::uint32_t>(found.size()));
  // The devices beyond the search's limit are not listed: the log says so.
  if (log_found && found.size() >= core::kMaxSearchResults) {
    s_.log.AddMessage(core::kMsgSearchLimit, static_cast<std::uint32_t>(core::kMaxSearchResults));
  }
  if (warn_duplicates) CheckDuplicateIps();
  s_.view.RefreshDeviceView();
}

void DeviceCommands::BroadcastSearch() {
  s_.dialogs.RunSearch(core::kBroadcastTarget);
  // warn_duplicates keeps its default true, so a broadcast search also checks shared addresses;
  // RescanDevices passes false.
  AfterSearch(false, true);
}

void DeviceCommands::RescanDevices() {
  s_.dialogs.RunSearch(core::kBroadcastTarget);
  AfterSearch(false, true, false);
}

void DeviceCommands::SearchByIp() {
  const std::optional<std::string> text = s_.dialogs.AskIpAddress();
  if (!text) return;
  s_.dialogs.RunSearch(core::IpFromTypedText(*text, true));
  // An empty result shows an information box and returns before any merge. A found device is
  // merged with keep set and is not logged.
  if (s_.list.FoundCount() == 0) {
    Error(kErrNotFound, BoxKind::kInformation);
    return;
  }
  AfterSearch(true, false);
}

void DeviceCommands::CheckDuplicateIps() {
  if (FindDuplicateReach(s_.list)) Error(kMsgDuplicateIps, BoxKind::kWarning);
}

void DeviceCommands::Locate() {
  const std::vector<core::DevicePos> selected = s_.view.SelectedDevices();
  // An empty selection returns silently; more than one device shows the one-device error.
  if (selected.empty() || !CheckOneDevice(selected)) return;
  const core::DevicePos pos = selected.front();
  int result = 0;
  {
    // Scoped so the locate-on runner is gone before the locate window opens and the locate-off
    // runner is built.
    JobListRunner on(s_.jobs, JobListRunner::kSubmitAll, FailureLogger());
    on.AddServer(pos);
    on.AddCommand(pos, core::op::kLocate, 1, 0, true);
    result = s_.dialogs.RunJobList(on);
  }
  // Failure and any other unsuccessful result (such as Cancel) show different boxes; the locate
  // window opens only on success.
  if (result == kResultFailed) {
    Error(kErrLocateFailed);
    return;
  }
  if (result != kResultSucceeded) {
    Error(kErrProcessAbort, BoxKind::kInformation);
    return;
  }
  s_.dialogs.ShowLocate(pos);
  // The device must stop signalling: the second window gets its device
  // entry too, or the locate-off would never be queued.
  JobListRunner off(s_.jobs, JobListRunner::kSubmitAll, FailureLogger());
  off.AddServer(pos);
  off.AddCommand(pos, core::op::kLocate, 0, 0, true);
  s_.dialogs.RunJobList(off);
}

void DeviceCommands::Unlock() {
  const std::vector<core::DevicePos> selected = s_.view.SelectedDevices();
  if (selected.empty()) return;
  const std::optional<std::string> password = s_.dialogs.AskPassword();
  if (!password) return;
  int result = 0;
  {
    // kOneAtATime runs the devices one after another. Each device gets a login with the typed
    // password, followed by a logout.
    JobListRunner runner(s_.jobs, JobListRunner::kOneAtATime, FailureLogger());
    for (core::DevicePos pos : selected) {
      runner.AddServer(pos);
      runner.AddCommand(pos, core::op::kLogin, 0, 0, true, *password);
      runner.AddCommand(pos, core::op::kLogout, 0, 0, true);
    }
    // RunJobs also records in login_refused_ whether any device refused the login; the failure box
    // below reads it.
    result = RunJobs(runner);
    for (core::DevicePos pos : selected) {
      // A device that Cancel kept from answering was not tried: the one
      // "Process Abort." box says so, not a failure per device.
      if (!runner.ServerTried(pos)) continue;
      // Only a ServerResult of 1 counts as unlocked; any other value is logged as a failure.
      LogDevice(runner.ServerResult(pos) == 1 ? kMsgUnlockOk : kMsgUnlockFail, pos);
    }
  }
  if (result == kResultSucceeded) {
    s_.boxes.Tell(BoxKind::kInformation, s_.texts.GetMiscMessageText(kMiscUnlockOk));
  } else if (result == kResultFailed) {
    // A refused password: what to do next.
    std::string text = s_.texts.GetErrorMessageText(kErrUnlockFail);
    if (login_refused_) text += "\n" + UnlockRefusedAdvice();
    s_.boxes.Tell(BoxKind::kError, text);
  } else {
    Error(kErrProcessAbort, BoxKind::kInformation);
  }
  // The view is refreshed whatever the outcome.
  s_.view.RefreshDeviceView();
}

void DeviceCommands::WebConsole() {
  const std::vector<core::DevicePos> selected = s_.view.SelectedDevices();
  if (selected.empty()) return;
  // Only the first selected device's console is opened, however many are selected.
  const std::string url = WebConsoleUrl(s_.list.Records().InfoAt(selected.front()).reach_ip);
  if (!s_.urls.Open(url)) s_.boxes.Tell(BoxKind::kError, WebConsoleFailureText(url));
}

std::string WebConsoleFailureText(const std::string& url) {
  return "The web console at " + url +
         " could not be opened: no web browser could be started.\n"
         "Install a web browser, or open the address in one by hand.";
}

}  // namespace lv::ui
