// The Configuration function's commands that find devices and act on the
// selected ones: broadcast search, search by IP address, locate, unlock, the
// web console, Configure, Export and Import Configuration, the firmware,
// kernel and web upgrades and Assign IP Address. The windows they open are
// reached through CommandDialogs, so the flows run without a display in
// tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lvadmin/core/devlist/ds_list.h"
#include "lvadmin/core/logs/ds_message.h"
#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/presenters/cfg_tables.h"
#include "lvadmin/ui/presenters/job_list_runner.h"
#include "lvadmin/ui/services/message_boxes.h"
#include "lvadmin/ui/services/url_opener.h"
#include "lvadmin/ui/presenters/message_numbers.h"

namespace lv::ui {

// Message numbers of the commands.
class CfgDialog;
struct CfgServices;
class UpgradeStatus;

// The upgrade commands; they differ only in the upgrade operation.
enum class UpgradeKind { kFirmware, kKernel, kWeb };
// 0x80000801 (image with the file-system check), 0x80000005 (plain
// upload), 0x80000006 (web files).
std::uint32_t UpgradeOperation(UpgradeKind kind);

class CommandDialogs {
 public:
  virtual ~CommandDialogs() = default;
  // The search window for target, shown modally; returns once the search
  // has ended (stopped or finished).
  virtual void RunSearch(std::uint32_t target) = 0;
  // The job-list window, shown modally: 1, 2 or 3.
  virtual int RunJobList(JobListRunner& runner) = 0;
  // The add-by-IP dialog: the checked address text, nothing for Cancel.
  virtual std::optional<std::string> AskIpAddress() = 0;
  // The password dialog: the password, nothing for Cancel.
  virtual std::optional<std::string> AskPassword() = 0;
  // The locate window for the device, until the user presses Stop.
  virtual void ShowLocate(core::DevicePos pos) = 0;
  // The configuration dialog over the dialog's logic, shown modally: 1 OK
  // (the dialog's record and tags are then read), 2 Cancel.
  virtual int RunCfgDialog(CfgDialog& dialog) = 0;
  // The file selection dialog for the file kinds (file_select.h): the
  // chosen file, nothing for Cancel.
  virtual std::optional<std::string> ChooseFile(std::uint8_t kinds) = 0;
  // The assign-IP dialog for the devices, in their order: the address text
  // of each device's row once OK accepted them, nothing for Cancel.
  virtual std::optional<std::vector<std::string>> AskAddresses(
      const std::vector<core::DevicePos>& devices) = 0;
  // The upgrade status window, until the user closes it.
  virtual void RunUpgradeStatus(UpgradeStatus& status) = 0;
};

// The dialogs of a run that shows none: every window ends at once as
// cancelled, every question is cancelled. Callers override what they show.
class IdleCommandDialogs : public CommandDialogs {
 public:
  void RunSearch(std::uint32_t) override {}
  int RunJobList(JobListRunner&) override { return kResultCancelled; }
  std::optional<std::string> AskIpAddress() override { return std::nullopt; }
  std::optional<std::string> AskPassword() override { return std::nullopt; }
  void ShowLocate(core::DevicePos) override {}
  int RunCfgDialog(CfgDialog&) override { return kDialogCancelled; }
  std::optional<std::string> ChooseFile(std::uint8_t) override { return std::nullopt; }
  std::optional<std::vector<std::string>> AskAddresses(const std::vector<core::DevicePos>&) override {
    return std::nullopt;
  }
  void RunUpgradeStatus(UpgradeStatus&) override {}

  // A modal dialog's result for Cancel.
  static constexpr int kDialogCancelled = 2;
};

// What the commands need from the main window.
class DeviceViewHost {
 public:
  virtual ~DeviceViewHost() = default;
  // The positions of the selected rows' devices, in the view's order.
  virtual std::vector<core::DevicePos> SelectedDevices() const = 0;
  virtual void RefreshDeviceView() = 0;
};

struct CommandServices {
  core::TDsList& list;
  JobPort& jobs;
  const core::MessageTexts& texts;
  core::TDsMessage& log;
  CommandDialogs& dialogs;
  MessageBoxes& boxes;
  UrlOpener& urls;
  DeviceViewHost& view;
};

class DeviceCommands {
 public:
  explicit DeviceCommands(CommandServices services) : s_(services) {}

  void BroadcastSearch();
  // The broadcast search of a dialog's "Rescan": the same road (kernel
  // information, merge, device view), but the dialog warns of shared
  // addresses itself.
  void RescanDevices();
  void SearchByIp();
  void Locate();
  void Unlock();
  void WebConsole();
  void Configure();
  void ExportConfiguration();
  void ImportConfiguration();
  void Upgrade(UpgradeKind kind);
  void AssignIp();
  // Warns once (message 231) when two managed devices share an address.
  void CheckDuplicateIps();

  // Selection rules; each shows its refusal and returns false.
  bool CheckOneDevice(const std::vector<core::DevicePos>& selected);
  bool CheckNotLocked(const std::vector<core::DevicePos>& selected);

  // The failure entry of a job-list window for a device.
  JobListRunner::FailureLog FailureLogger();

 private:
  // Reads the kernel information of every search result, merges, refreshes.
  void AfterSearch(bool keep, bool log_found, bool warn_duplicates = true);
  void Error(int number, BoxKind kind = BoxKind::kError);
  // A text of the built-in table, whatever the message file says.
  void Builtin(int number, BoxKind kind);
  // The job-list window for the runner; remembers whether a device refused
  // a login in it.
  int RunJobs(JobListRunner& runner);
  // The failure box of the last job list (error, or built-in error text),
  // with message 211 after it when a device refused the login.
  void JobsFailed(int number, bool builtin = false);
  void LogDevice(int number, core::DevicePos pos);
  // The selected devices, refused in order (211 for a locked device, 222
  // for one whose device id, and with the type word its type word,
  // differs from the first's); empty after a refusal.
  std::vector<core::DevicePos> SameModelSelection(bool compare_type_word);
  // Reads the whole configuration of each device (cancel_first: each
  // device's earlier jobs dropped first); the job-list window's result.
  int ReadConfigurations(const std::vector<core::DevicePos>& devices, bool cancel_first);
  // The write lists from the work record, each device against its own
  // record, with a log entry per device; the job-list window's result.
  int WriteConfigurations(const std::vector<core::DevicePos>& devices, const std::vector<int>& tags);
  CfgServices CfgDialogServices();

  CommandServices s_;
  bool login_refused_ = false;  // in the last job list
};

// The error box of an export whose file could not be written.
std::string ExportFailureText(const std::string& path, const std::string& reason);

// "http://a.b.c.d" of a reach address in network order.
std::string WebConsoleUrl(std::uint32_t reach_ip);
// The error box's text when no web browser could be started for url.
std::string WebConsoleFailureText(const std::string& url);

}  // namespace lv::ui
