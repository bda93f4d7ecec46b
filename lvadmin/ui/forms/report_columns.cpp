/*
 * Builds a report list's columns from the message file through core::AddListColumns, which reports
 * each column to a sink in order. The sink drops the width it is handed and asks ColumnWidthFor
 * instead, giving it a ViewTextMeasure that takes its sizes from the list's fonts and style. A
 * TkTListView gets its columns through its own calls, any other QTreeWidget through its header.
 * WidthForAllColumns then tells a form how wide the list must be to show them all.
 */
#include "lvadmin/ui/forms/report_columns.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <vector>

#include "lvadmin/core/shared/text_functions.h"
#include "lvadmin/ui/forms/locale_date_time.h"
#include "lvadmin/ui/presenters/column_widths.h"
#include "lvadmin/uikit/tkt_list_view.h"

namespace lv::ui {
namespace {

// Font metrics are copied when the measure is built, so a measure made before a font change keeps
// the old sizes.
class ViewTextMeasure : public TextMeasure {
 public:
  explicit ViewTextMeasure(const QTreeWidget& view)
      : view_(view), metrics_(view.font()), header_metrics_(view.header()->font()) {}
  int TextWidth(std::string_view text) const override {
    return metrics_.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
  }
  int AverageCharWidth() const override {
    static const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The mean advance of 52 letters, rounded to nearest by adding half of 52 before the integer
    // division: a total of 390 gives (390 + 26) / 52 = 8, not 7.
    return (metrics_.horizontalAdvance(letters) + 26) / 52;
  }
  int CellPadding() const override {
    // The style's text margins on both sides, and a pixel more each.
    const int margin = view_.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view_) + 1;
    // For example, a focus frame margin of 2 gives a margin of 3 and a padding of 2 * 3 + 4 = 10
    // pixels.
    return 2 * margin + 4;
  }
  int HeaderPadding() const override {
    const int margin = view_.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, view_.header());
    // For example, a header margin of 4 and a header font 16 pixels high give 8 + 16 + 8 = 32.
    return 2 * margin + header_metrics_.height() + 8;  // room for the sort arrow
  }
  std::string DateTimeSample() const override {
    // A late day and hour of a month with a long name.
    return LocaleDateTimeText(QDateTime(QDate(2026, 9, 28), QTime(23, 58, 58))).toStdString();
  }
  int FirstColumnImage() const override {
    const int size = view_.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view_);
    // The small icon size plus 6 pixels: an icon size of 16 gives 22.
    return size + 6;
  }

 private:
  const QTreeWidget& view_;
  QFontMetrics metrics_;
  QFontMetrics header_metrics_;
};

// added_ counts the columns already reported, so each column meets the message number at the same
// index in numbers_. numbers_ is only a reference, so the vector must outlive the sink;
// AddReportColumns keeps it alive for the whole build.
class TreeColumnSink : public core::ListColumnSink {
 public:
  TreeColumnSink(QTreeWidget& view, const std::vector<int>& numbers) : view_(view), numbers_(numbers) {}
  // The width given is the message file's or the default: unless the file
  // gives it, the font decides (ColumnWidthFor).
  void AddColumn(const std::string& caption, int, int) override {
    // at() throws std::out_of_range if more columns are reported than numbers were given. added_
    // == 0 marks the first column.
    const int width = ColumnWidthFor(core::ProcessTexts(), numbers_.at(added_), added_ == 0,
                                     ViewTextMeasure(view_));
    ++added_;
    // A TkTListView keeps its own column list, so the column goes through its AddColumn and the
    // plain header path below is skipped.
    if (auto* sortable = qobject_cast<uikit::TkTListView*>(&view_)) {
      sortable->AddColumn(QString::fromStdString(caption), width);
      return;
    }
    // Each call appends one column after the current last one.
    const int index = view_.columnCount();
    view_.setColumnCount(index + 1);
    view_.headerItem()->setText(index, QString::fromStdString(caption));
    view_.setColumnWidth(index, width);
  }

 private:
  QTreeWidget& view_;
  const std::vector<int>& numbers_;
  std::size_t added_ = 0;
};

}  // namespace

// Existing columns are removed first, so calling this again replaces the columns instead of adding
// to them.
void AddReportColumns(QTreeWidget& view, const std::vector<int>& numbers) {
  if (auto* sortable = qobject_cast<uikit::TkTListView*>(&view)) {
    sortable->ClearColumns();
  } else {
    view.setColumnCount(0);
  }
  TreeColumnSink sink(view, numbers);
  core::AddListColumns(core::ProcessTexts(), numbers.data(), static_cast<int>(numbers.size()), sink);
}

int WidthForAllColumns(const QTreeWidget& view) {
  // The frame counts on both sides, plus one scroll bar width, plus every column: a frame of 1, a
  // 16 pixel bar and columns of 40 and 120 give 2 + 16 + 160 = 178.
  int width = 2 * view.frameWidth() + view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
  for (int c = 0; c < view.columnCount(); ++c) width += view.columnWidth(c);
  return width;
}

// The braced list is copied into a temporary vector that lives until the call returns, long enough
// for the sink's reference.
void AddReportColumns(QTreeWidget& view, std::initializer_list<int> numbers) {
  AddReportColumns(view, std::vector<int>(numbers));
}

}  // namespace lv::ui
