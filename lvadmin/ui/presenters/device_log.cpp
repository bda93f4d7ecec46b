/*
 * Turns the log device's event log into table rows and runs the view's Connect and Clear commands.
 * LogDeviceRows copies the record's log buffer under its lock, then BuildDeviceLogRows decodes
 * each 64-byte entry into five cells, and CompareDeviceLogRows orders those rows for sorting.
 * Connect and Clear both go through RunOperations, which runs login, one log operation and logout
 * as a single job list. It also remembers whether the login was refused, so that a failure message
 * can carry the unlock advice. Connect refills the view only on success; Clear refills it unless
 * the job list was cancelled.
 */
#include "lvadmin/ui/presenters/device_log.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "lvadmin/core/jobs/op_codes.h"
#include "lvadmin/ui/presenters/login_refusal.h"

namespace lv::ui {
namespace {

// Fields of an entry.
constexpr std::size_t kYearAt = 0;  // 16-bit, little-endian
// Each of these fields is a single byte; the month is counted from 1, since IsCalendarDate accepts
// only 1..12.
constexpr std::size_t kMonthAt = 2;
constexpr std::size_t kDayAt = 3;
constexpr std::size_t kHourAt = 4;
constexpr std::size_t kMinuteAt = 5;
constexpr std::size_t kMillisecondAt = 6;
// The event code, named by DeviceEventName when it is 1..9.
constexpr std::size_t kCodeAt = 7;

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Example: 2023-02-29 gives kDays[1] = 28 with no leap day, so false; 2024-02-29 allows 29, so
// true.
bool IsCalendarDate(int year, int month, int day) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  const int days = kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
  return day <= days;
}

// The 48-byte buffer holds three formatted ints with their separators, so the text is never cut
// short in practice.
std::string Printed(const char* format, int a, int b, int c) {
  char text[48];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// Collapses a difference to -1, 0 or 1 for the compare handler.
int Sign(long long v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

std::string DeviceEventName(int code) {
  static const char* const kNames[] = {"System cold start",
                                       "System warn start",
                                       "Console authentication failed",
                                       "IP address changed",
                                       "Password changed",
                                       "DCD ON->OFF",
                                       "DCD OFF->ON",
                                       "DSR ON->OFF",
                                       "DSR OFF->ON"};
  // Code 3 maps to kNames[2]; codes 0, 10 and above, and negative codes fall through to the fixed
  // fallback text.
  if (code >= 1 && code <= 9) return kNames[code - 1];
  return "Unkown event";
}

// The time formatter ignores the millisecond argument.
LogDateTimeTexts PlainLogDateTimeTexts() {
  return {[](int y, int m, int d) { return Printed("%04d-%02d-%02d", y, m, d); },
          [](int h, int m, int s, int) { return Printed("%02d:%02d:%02d", h, m, s); }};
}

// Precondition: `bytes` holds at least entries * kLogEntryBytes bytes.
std::vector<DeviceLogRow> BuildDeviceLogRows(const std::uint8_t* bytes, std::size_t entries,
                                             const LogDateTimeTexts& texts) {
  std::vector<DeviceLogRow> rows;
  rows.reserve(entries);
  for (std::size_t i = 0; i < entries; ++i) {
    const std::uint8_t* e = bytes + i * kLogEntryBytes;
    // Little-endian: bytes 0xE8, 0x07 give 232 + 1792 = 2024.
    const int year = e[kYearAt] | (e[kYearAt + 1] << 8);
    const int month = e[kMonthAt], day = e[kDayAt];
    const int hour = e[kHourAt], minute = e[kMinuteAt];
    const int code = e[kCodeAt];
    DeviceLogRow row;
    // The zero-based index is kept for sorting, while cell 0 shows it counted from 1.
    row.number = static_cast<std::int32_t>(i);
    row.cells[0] = std::to_string(i + 1);
    row.cells[1] = std::to_string(code);
    // A date the calendar rejects is printed raw and unpadded, so month 13 gives "2024-13-5"
    // rather than going through the locale formatter.
    row.cells[2] = IsCalendarDate(year, month, day) ? texts.date(year, month, day)
                                                    : Printed("%d-%d-%d", year, month, day);
    // Entries store no seconds, so second is always 0; an hour of 24 prints as "24:05:00".
    row.cells[3] = hour < 24 && minute < 60 ? texts.time(hour, minute, 0, e[kMillisecondAt])
                                            : Printed("%02d:%02d:%02d", hour, minute, 0);
    row.cells[4] = DeviceEventName(code);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<DeviceLogRow> LogDeviceRows(const core::TDsList& list, const LogDateTimeTexts& texts) {
  const std::optional<core::DevicePos> pos = list.LogDevice();
  core::DeviceRecord* record = pos ? list.Records().At(*pos) : nullptr;
  if (record == nullptr) return {};
  std::vector<std::uint8_t> bytes;
  {
    // The lock is held only while copying, so the formatting callbacks run without it.
    std::lock_guard<std::mutex> guard(record->runtime.lock);
    const core::DeviceLogBuffer* log = record->runtime.log.get();
    if (log == nullptr) return {};
    // `length` counts entries, and the copy is capped at the buffer's size: length 10 with a
    // 320-byte buffer copies 320 bytes, which is 5 entries.
    const std::size_t size = std::min<std::size_t>(log->length * kLogEntryBytes, log->bytes.size());
    bytes.assign(log->bytes.begin(), log->bytes.begin() + static_cast<std::ptrdiff_t>(size));
  }
  // Integer division drops a trailing partial entry.
  return BuildDeviceLogRows(bytes.data(), bytes.size() / kLogEntryBytes, texts);
}

// The Type column holds the code as text, so it is ordered by its text, not by its numeric value.
int CompareDeviceLogRows(const DeviceLogRow& a, const DeviceLogRow& b, int column) {
  // Widening to long long before subtracting keeps the difference from overflowing int32.
  if (column == 0) return Sign(static_cast<long long>(a.number) - b.number);
  if (column < 1 || column > 4) return 0;
  return Sign(std::strcoll(a.cells[column].c_str(), b.cells[column].c_str()));
}

int DeviceLogCommands::RunOperations(core::DevicePos pos, std::uint32_t code,
                                     std::int32_t* server_result) {
  // Each job message is written to the device message log with the device's info.
  JobListRunner runner(s_.jobs, JobListRunner::kSubmitAll, [this](int number, core::DevicePos at) {
    s_.log.AddDeviceMessage(number, s_.list.Records().InfoAt(at));
  });
  runner.AddServer(pos);
  // Order matters: login first, then the requested operation, then logout.
  for (std::uint32_t op : {core::op::kLogin, code, core::op::kLogout}) {
    runner.AddCommand(pos, op, 0, 0, true);
  }
  const int result = s_.dialogs.RunJobList(runner);
  if (server_result != nullptr) *server_result = runner.ServerResult(pos);
  // Kept so that the caller's failure message can add the unlock advice.
  login_refused_ = runner.LoginRefused();
  return result;
}

void DeviceLogCommands::Connect() {
  // A cancelled or failed device choice ends here without reading the log.
  if (!s_.add_devices.RunAddDevices(AddDevicesMode::kLogDevice, MonitorKind::kServerMonitor).ok) return;
  const std::optional<core::DevicePos> pos = s_.list.LogDevice();
  if (!pos) return;
  const int result = RunOperations(*pos, core::op::kReadLog, nullptr);
  // The three outcomes are success (refill the view), failure (error with unlock advice) and
  // anything else (shown as an abort).
  if (result == kResultSucceeded) {
    s_.fill();
  } else if (result == kResultFailed) {
    Tell(BoxKind::kError, WithUnlockAdvice(s_.texts, s_.texts.GetErrorMessageText(kErrLoadLog), login_refused_));
  } else {
    Tell(BoxKind::kInformation, s_.texts.GetErrorMessageText(kErrProcessAbort));
  }
}

void DeviceLogCommands::Clear() {
  const std::optional<core::DevicePos> pos = s_.list.LogDevice();
  if (!pos) return;
  if (s_.boxes.Show(BoxKind::kInformation, s_.texts.GetMiscMessageText(kMiscAskClearLog),
                    BoxButtons::kOkCancel) != BoxAnswer::kOk) {
    return;
  }
  std::int32_t last = 0;
  const int result = RunOperations(*pos, core::op::kClearLog, &last);
  // A cancel shows no message and does not refill the view.
  if (result == kResultCancelled) return;
  // Success needs both the overall job result and the server's own result of 1.
  if (result == kResultSucceeded && last == 1) {
    // The device's log is empty now, and so is the view.
    if (core::DeviceRecord* record = s_.list.Records().At(*pos)) {
      std::lock_guard<std::mutex> guard(record->runtime.lock);
      // With length 0, the refill below finds no entries and shows an empty view.
      if (record->runtime.log) record->runtime.log->length = 0;
    }
    Tell(BoxKind::kError, s_.texts.GetMiscMessageText(kMiscClearLogOk));  // with the error icon, as ever
  } else {
    Tell(BoxKind::kError, WithUnlockAdvice(s_.texts, s_.texts.GetErrorMessageText(kErrClearLog), login_refused_));
  }
  // The view is refilled after both success and failure.
  s_.fill();
}

}  // namespace lv::ui
