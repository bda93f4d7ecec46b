// Columns of a report list from the message file: captions from section
// "Column String", widths from "Column Width" when the file gives them,
// otherwise the default widths fitted to the list's font (column_widths.h).
#pragma once

#include <QTreeWidget>
#include <algorithm>
#include <initializer_list>
#include <vector>

namespace lv::ui {

void AddReportColumns(QTreeWidget& view, std::initializer_list<int> numbers);
void AddReportColumns(QTreeWidget& view, const std::vector<int>& numbers);

// The width the list needs to show every column whole, with its frame and
// room for a vertical scroll bar: no horizontal scroll bar appears.
int WidthForAllColumns(const QTreeWidget& view);

// Widens a column of a list or table to its texts, never narrower than the
// width it was given.
template <typename View>
void WidenColumnToContents(View& view, int column) {
  const int given = view.columnWidth(column);
  view.resizeColumnToContents(column);
  view.setColumnWidth(column, std::max(given, view.columnWidth(column)));
}

}  // namespace lv::ui
