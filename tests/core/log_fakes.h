// Views that record what the logs hand the user interface.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "lvadmin/core/logs/log_view.h"

namespace lv::core {

class FakeLogView : public LogView {
 public:
  void AppendRows(std::span<const LogRow> rows) override { this->rows.insert(this->rows.end(), rows.begin(), rows.end()); }
  // count must not exceed rows.size(); the logs call this to trim the oldest rows once the limit
  // is passed.
  void RemoveFrontRows(std::size_t count) override { rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(count)); }
  void ClearRows() override { rows.clear(); }
  void SetCaption(std::string_view text) override {
    caption = text;
    ++caption_sets;
  }
  std::deque<LogRow> rows;
  std::string caption;
  // Counts every SetCaption call, including ones that repeat the same text, so a test can tell
  // whether a tick set the caption again.
  int caption_sets = 0;
};

class FakeAlertBox : public AlertBoxView {
 public:
  bool IsShown() const override { return shown; }
  void Show() override { shown = true; }
  void Hide() override { shown = false; }
  void AppendLine(std::string_view line) override { lines.emplace_back(line); }
  void RemoveFirstLine() override { lines.pop_front(); }
  std::size_t LineCount() const override { return lines.size(); }
  void SetEventCount(std::string_view text) override { count_text = text; }
  // Starts true so a test can see that attaching the box to the event log hides it.
  bool shown = true;
  std::deque<std::string> lines;
  std::string count_text;
};

// A fixed date-time text, so rows compare exactly.
inline std::string FixedTime(LogClock::time_point) { return "2024-05-06 07:08:09"; }

}  // namespace lv::core
