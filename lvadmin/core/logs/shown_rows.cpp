/*
 * Keeps a log's rows and its list view in step: every append, trim and clear reaches both, so the
 * deque's row i stays the view's row i.
 */
#include "lvadmin/core/logs/shown_rows.h"

namespace lv::core {

void ShownRows::Append(std::vector<LogRow> rows) {
  if (rows.empty()) return;
  if (view_ != nullptr) view_->AppendRows(rows);
  for (LogRow& row : rows) rows_.push_back(std::move(row));
  // For example, with a limit of 100, 95 held rows plus 10 new ones give an excess of 5, and the 5
  // oldest go from both the deque and the view.
  std::size_t excess = rows_.size() > kLogKeptEntries ? rows_.size() - kLogKeptEntries : 0;
  if (excess == 0) return;
  rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(excess));
  if (view_ != nullptr) view_->RemoveFrontRows(excess);
}

void ShownRows::Clear() {
  rows_.clear();
  if (view_ != nullptr) view_->ClearRows();
}

void ShownRows::SetCaption(std::string_view caption) {
  if (view_ == nullptr || caption_ == caption) return;
  caption_ = std::string(caption);
  view_->SetCaption(caption);
}

}  // namespace lv::core
