/*
 * The text of a log's shown rows is built and saved here: one tab-separated line per row, written
 * by an atomic replace of the whole file. Each result carries the number of the message box to
 * show.
 */
#include "lvadmin/core/logs/log_file.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/store/atomic_file.h"

namespace lv::core {

std::string DefaultDateTimeText(LogClock::time_point time) {
  std::time_t seconds = LogClock::to_time_t(time);
  std::tm local{};
  // localtime_r fills the caller's struct, so worker and GUI threads do not share a static buffer.
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string LogFileText(const std::deque<LogRow>& rows) {
  std::string text;
  for (const LogRow& row : rows) {
    text += row.caption + '\t' + row.time_text + '\t' + row.text + "\r\n";
  }
  return text;
}

LogSaveResult SaveLogRows(const std::string& path, const std::deque<LogRow>& rows) {
  // The new file gets mode 0644.
  if (lv::store::WriteFileAtomically(path, LogFileText(rows), 0644)) {
    return {LogSaveStatus::kSaved, kMsgLogSaved, {}};
  }
  // The reason reads errno as the failed write left it, for example "path: No such file or
  // directory".
  return {LogSaveStatus::kFailed, kMsgLogSaveFailed, path + ": " + std::strerror(errno)};
}

LogSaveResult SaveLogRows(const LogFileChooser& choose, const std::deque<LogRow>& rows) {
  std::optional<std::string> path = choose();
  // Cancel touches no file and returns message 0, so no box is shown.
  if (!path) return {LogSaveStatus::kCancelled, 0, {}};
  return SaveLogRows(*path, rows);
}

}  // namespace lv::core
