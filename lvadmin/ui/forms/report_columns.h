// Columns of a report list from the message file: captions from section
// "Column String", widths from "Column Width" when the file gives them,
// otherwise the default widths fitted to the list's font (column_widths.h).
#pragma once

#include <QTreeWidget>
#include <initializer_list>
#include <vector>

namespace lv::ui {

void AddReportColumns(QTreeWidget& view, std::initializer_list<int> numbers);
void AddReportColumns(QTreeWidget& view, const std::vector<int>& numbers);

// The width the list needs to show every column whole, with its frame and
// room for a vertical scroll bar: no horizontal scroll bar appears.
int WidthForAllColumns(const QTreeWidget& view);

}  // namespace lv::ui
