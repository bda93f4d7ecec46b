// What the two logs hand the user interface: rows for a list view, the
// view's tab caption and, for the event log, the alert box. The Qt views
// implement these; the core keeps its own copy of the rows it has shown, so
// saving a log needs no view.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace lv::core {

// Both logs keep and show the latest entries only.
inline constexpr std::size_t kLogKeptEntries = 100;

struct LogRow {
  std::uint32_t sequence = 0;  // from 0; the caption is sequence + 1
  std::string caption;
  std::string time_text;
  std::string text;
  bool operator==(const LogRow&) const = default;
};

class LogView {
 public:
  virtual ~LogView() = default;
  // Appends rows at the end and makes the last one visible.
  virtual void AppendRows(std::span<const LogRow> rows) = 0;
  virtual void RemoveFrontRows(std::size_t count) = 0;
  virtual void ClearRows() = 0;
  // The caption of the tab sheet holding the view.
  virtual void SetCaption(std::string_view caption) = 0;
};

// The alert box of the monitors, as the event log echoes into it.
class AlertBoxView {
 public:
  virtual ~AlertBoxView() = default;
  virtual bool IsShown() const = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void AppendLine(std::string_view line) = 0;
  virtual void RemoveFirstLine() = 0;
  virtual std::size_t LineCount() const = 0;
  virtual void SetEventCount(std::string_view text) = 0;
};

using LogClock = std::chrono::system_clock;

// The date-and-time text of an entry (short date, a blank, long time). The
// user interface supplies the locale's forms; the default is
// "YYYY-MM-DD hh:mm:ss" in local time.
using DateTimeText = std::function<std::string(LogClock::time_point)>;
std::string DefaultDateTimeText(LogClock::time_point time);

}  // namespace lv::core
