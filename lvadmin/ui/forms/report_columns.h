// Columns of a report list from the message file: captions from section
// "Column String", widths from "Column Width".
#pragma once

#include <QTreeWidget>
#include <initializer_list>

namespace lv::ui {

void AddReportColumns(QTreeWidget& view, std::initializer_list<int> numbers);

}  // namespace lv::ui
