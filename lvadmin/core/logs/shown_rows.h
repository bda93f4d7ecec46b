// The rows a log has shown: the latest 100, mirrored into its list view.
#pragma once

#include <deque>
#include <vector>

#include "lvadmin/core/logs/log_view.h"

namespace lv::core {

class ShownRows {
 public:
  void SetView(LogView* view) { view_ = view; }
  LogView* View() const { return view_; }
  // Appends the rows, then drops the oldest beyond the latest 100 (from the
  // view too).
  void Append(std::vector<LogRow> rows);
  void Clear();
  void SetCaption(std::string_view caption) const;
  const std::deque<LogRow>& Rows() const { return rows_; }

 private:
  LogView* view_ = nullptr;
  std::deque<LogRow> rows_;
};

}  // namespace lv::core
