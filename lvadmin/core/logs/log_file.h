// Saving a log: one line per shown row (caption, TAB, date-time text, TAB,
// entry text, CR LF), the file replaced as a whole or not at all.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "lvadmin/core/logs/log_view.h"

namespace lv::core {

inline constexpr int kMsgLogSaved = 114;       // "Log Saved OK."
inline constexpr int kMsgLogSaveFailed = 232;  // "Save Log to File Failed."

enum class LogSaveStatus { kSaved, kCancelled, kFailed };

struct LogSaveResult {
  LogSaveStatus status = LogSaveStatus::kSaved;
  int message = 0;     // 114 saved, 232 failed, 0 cancelled: the box to show
  std::string reason;  // why it failed
};

// Asks the user for a file name; nothing for Cancel.
using LogFileChooser = std::function<std::optional<std::string>()>;

std::string LogFileText(const std::deque<LogRow>& rows);
LogSaveResult SaveLogRows(const std::string& path, const std::deque<LogRow>& rows);
LogSaveResult SaveLogRows(const LogFileChooser& choose, const std::deque<LogRow>& rows);

}  // namespace lv::core
