// TkTListView: the report list view of the main window's function views.
//
// Each column carries a sort state (0 descending, 1 ascending, 2 none);
// the header shows the arrow of the one sorted column. The arrow belongs
// to the column (the header's logical section), so resizing, dragging or
// moving columns never loses it. Rows are sorted by a compare handler the
// owner sets, with a stable sort, so rows that compare equal keep their
// order. Qt's own text sorting stays off. The arrow is drawn from the
// owner's two images when it has given them (SortArrowHeader).
#pragma once

#include <QIcon>
#include <QTreeWidget>
#include <functional>
#include <vector>

namespace lv::uikit {

class TkTListView : public QTreeWidget {
  Q_OBJECT
 public:
  // Three-way compare of two rows for a column, before the direction.
  using CompareHandler = std::function<int(const QTreeWidgetItem*, const QTreeWidgetItem*, int)>;

  explicit TkTListView(QWidget* parent = nullptr);

  void SetCompareHandler(CompareHandler compare) { compare_ = std::move(compare); }
  // Removes every column with its sort state (a view's columns rebuilt).
  void ClearColumns();
  // Adds a column with its caption and width; its sort state is 2.
  void AddColumn(const QString& caption, int width);

  int SortState(int column) const;
  int SortColumn() const { return sort_column_; }
  // Every column unsorted, the given one in state; draws and sorts.
  void SetSortColumn(int column, int state);
  // The header click: (state + 1) mod 2 for the clicked column.
  void ToggleSortColumn(int column);
  // Sorts again by the current column and state (after a refill).
  void SortAgain();
  // The two sort-arrow images the owner draws the header's arrow with
  // (ascending, descending); without them the style draws it.
  void SetSortArrowImages(const QIcon& ascending, const QIcon& descending);

 signals:
  void ColumnClicked(int column);

 private:
  void DrawSortArrows();
  void ShowArrow(int sorted, bool ascending);
  int SortedColumn() const;  // -1 when none is sorted

  CompareHandler compare_;
  std::vector<int> states_;
  int sort_column_ = 0;
};

}  // namespace lv::uikit
