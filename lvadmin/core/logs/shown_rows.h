// The rows a log has shown: the latest 100, mirrored into its list view,
// and the caption of the view's tab.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "lvadmin/core/logs/log_view.h"

namespace lv::core {

class ShownRows {
 public:
  // A new view gets the next caption whatever the last one was.
  void SetView(LogView* view) {
    view_ = view;
    caption_.reset();
  }
  LogView* View() const { return view_; }
  // Appends the rows, then drops the oldest beyond the latest 100 (from the
  // view too).
  void Append(std::vector<LogRow> rows);
  void Clear();
  // Hands the caption to the view only when it differs from the last one
  // handed: the logs set it at every tick of the message timer, and a tab's
  // text set again lays out and repaints its tab bar.
  void SetCaption(std::string_view caption);
  const std::deque<LogRow>& Rows() const { return rows_; }

 private:
  LogView* view_ = nullptr;
  std::deque<LogRow> rows_;
  std::optional<std::string> caption_;  // the last caption the view got
};

}  // namespace lv::core
