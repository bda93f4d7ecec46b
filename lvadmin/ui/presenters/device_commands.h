// The Configuration function's commands that find devices and act on the
// selected ones: broadcast search, search by IP address, locate, unlock and
// the web console. The windows they open are reached through CommandDialogs,
// so the flows run without a display in tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lvadmin/core/devlist/ds_list.h"
#include "lvadmin/core/logs/ds_message.h"
#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/presenters/job_list_runner.h"
#include "lvadmin/ui/services/message_boxes.h"
#include "lvadmin/ui/services/url_opener.h"

namespace lv::ui {

// Message numbers of the commands.
inline constexpr int kMsgFound = 1003;        // "Found Lorvane Module(s):"
inline constexpr int kMsgUnlockFailLog = 1004;
inline constexpr int kMsgUnlockOkLog = 1005;
inline constexpr int kErrUnlockFail = 203;
inline constexpr int kErrLocked = 211;
inline constexpr int kErrLocateFailed = 217;
inline constexpr int kErrOneDevice = 221;
inline constexpr int kErrProcessAbort = 225;
inline constexpr int kErrNotFound = 226;
inline constexpr int kMiscUnlockOk = 109;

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
  void LogDevice(int number, core::DevicePos pos);

  CommandServices s_;
};

// "http://a.b.c.d" of a reach address in network order.
std::string WebConsoleUrl(std::uint32_t reach_ip);

}  // namespace lv::ui
