// The device event log view: the rows made of the log device's event log
// (64-byte entries), their compare handler, and its two commands, Connect
// (choose the device in the Add Device Servers dialog and read its log)
// and Clear (clear the device's log).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lvadmin/core/devlist/ds_list.h"
#include "lvadmin/core/logs/ds_message.h"
#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/presenters/add_devices.h"
#include "lvadmin/ui/presenters/device_commands.h"
#include "lvadmin/ui/presenters/message_numbers.h"

namespace lv::ui {

inline constexpr std::size_t kLogEntryBytes = 64;

// The fixed description of an event code; "Unkown event" for a code
// outside 1..9.
std::string DeviceEventName(int code);

// How dates and times are written: the program passes the locale's short
// date and long time formats.
struct LogDateTimeTexts {
  std::function<std::string(int year, int month, int day)> date;
  std::function<std::string(int hour, int minute, int second, int millisecond)> time;
};
// "YYYY-MM-DD" and "HH:MM:SS".
LogDateTimeTexts PlainLogDateTimeTexts();

struct DeviceLogRow {
  std::int32_t number = 0;  // the entry's index: the row's data value
  std::string cells[5];     // No, Type, Date, Time, Description
};

// The rows of `entries` entries. A date that is no calendar date (month 0
// or 13, day 31 of a short month) and a time that is no time of day (hour
// 24, minute 60) are shown by their raw numbers.
std::vector<DeviceLogRow> BuildDeviceLogRows(const std::uint8_t* bytes, std::size_t entries,
                                             const LogDateTimeTexts& texts);
// The rows of the log device's buffer, read under its record's lock; none
// without a log device.
std::vector<DeviceLogRow> LogDeviceRows(const core::TDsList& list, const LogDateTimeTexts& texts);

// Column 0 by entry number, other columns by their texts in the locale's
// order; before the sort direction.
int CompareDeviceLogRows(const DeviceLogRow& a, const DeviceLogRow& b, int column);

struct DeviceLogServices {
  core::TDsList& list;
  JobPort& jobs;
  const core::MessageTexts& texts;
  core::TDsMessage& log;
  AddDevicesDialog& add_devices;
  CommandDialogs& dialogs;
  MessageBoxes& boxes;
  // FillDeviceLogView: the view rebuilt from the log device's buffer.
  std::function<void()> fill;
};

class DeviceLogCommands {
 public:
  explicit DeviceLogCommands(DeviceLogServices services) : s_(std::move(services)) {}

  // The dialog in its log-device mode, then login, read the log, logout;
  // the view is filled when every operation succeeded.
  void Connect();
  // After the question, login, clear the log, logout. A cleared device log
  // empties the view; a failure says so; Cancel says nothing.
  void Clear();
  // Clear is offered while a log device exists.
  bool ClearEnabled() const { return s_.list.LogDevice().has_value(); }

 private:
  int RunOperations(core::DevicePos pos, std::uint32_t code, std::int32_t* server_result);
  void Tell(BoxKind kind, const std::string& text) { s_.boxes.Tell(kind, text); }

  DeviceLogServices s_;
  bool login_refused_ = false;  // in the last job list
};

}  // namespace lv::ui
