/*
 * Keeps one sort state per column in states_, which runs parallel to the header's logical
 * sections, and remembers the last sorted column in sort_column_. A header click sets
 * sort_column_, toggles that column through SetSortColumn, then emits ColumnClicked. SetSortColumn
 * resets every state and marks one column. DrawSortArrows then shows the arrow and, when a compare
 * handler is set, reorders the top-level rows. The arrow uses SortArrowHeader's images when it has
 * them; otherwise it uses Qt's own sort indicator.
 */
#include "lvadmin/uikit/tkt_list_view.h"

#include <QHeaderView>
#include <algorithm>

#include "lvadmin/uikit/sort_arrow_header.h"

namespace lv::uikit {

namespace {
constexpr int kAscending = 1;
// Descending is 0, the only other value states_ holds; ToggleSortColumn's modulo depends on these
// three values.
constexpr int kNone = 2;
}  // namespace

TkTListView::TkTListView(QWidget* parent) : QTreeWidget(parent) {
  setHeader(new SortArrowHeader(this));
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  // Qt's sorting stays off so it never reorders rows behind DrawSortArrows' stable sort.
  setSortingEnabled(false);
  setAllColumnsShowFocus(true);
  setColumnCount(0);
  header()->setSectionsClickable(true);
  header()->setSortIndicatorShown(false);
  header()->setStretchLastSection(false);
  connect(header(), &QHeaderView::sectionClicked, this, [this](int logical) {
    sort_column_ = logical;
    ToggleSortColumn(logical);
    emit ColumnClicked(logical);
  });
}

void TkTListView::ClearColumns() {
  setColumnCount(0);
  states_.clear();
  sort_column_ = 0;
}

void TkTListView::AddColumn(const QString& caption, int width) {
  const int index = columnCount();
  setColumnCount(index + 1);
  headerItem()->setText(index, caption);
  setColumnWidth(index, width);
  states_.push_back(kNone);
}

int TkTListView::SortState(int column) const {
  return column >= 0 && column < static_cast<int>(states_.size()) ? states_[column] : kNone;
}

void TkTListView::SetSortColumn(int column, int state) {
  std::fill(states_.begin(), states_.end(), kNone);
  // A column out of range leaves every column unsorted and sort_column_ unchanged, so the arrow is
  // removed and no rows move.
  if (column >= 0 && column < static_cast<int>(states_.size())) {
    states_[column] = state;
    sort_column_ = column;
  }
  DrawSortArrows();
}

void TkTListView::ToggleSortColumn(int column) {
  // From unsorted (2) a click gives (2+1)%2 = 1, ascending; from 1 it gives 0, descending; from 0
  // it gives 1 again, so clicks never bring a column back to unsorted.
  SetSortColumn(column, (SortState(column) + 1) % 2);
}

void TkTListView::SortAgain() { SetSortColumn(sort_column_, SortState(sort_column_)); }

void TkTListView::SetSortArrowImages(const QIcon& ascending, const QIcon& descending) {
  auto* arrows = qobject_cast<SortArrowHeader*>(header());
  if (arrows == nullptr) return;
  arrows->SetArrowImages(ascending, descending);
  const int sorted = SortedColumn();
  ShowArrow(sorted, sorted >= 0 && states_[static_cast<std::size_t>(sorted)] == kAscending);
}

int TkTListView::SortedColumn() const {
  int sorted = -1;
  for (int i = 0; i < static_cast<int>(states_.size()); ++i) {
    if (states_[static_cast<std::size_t>(i)] != kNone) sorted = i;
  }
  return sorted;
}

void TkTListView::ShowArrow(int sorted, bool ascending) {
  auto* arrows = qobject_cast<SortArrowHeader*>(header());
  if (arrows != nullptr && arrows->HasArrowImages()) {
    arrows->SetArrow(sorted, ascending);
    return;
  }
  header()->setSortIndicatorShown(sorted >= 0);
  if (sorted >= 0) header()->setSortIndicator(sorted, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TkTListView::DrawSortArrows() {
  const int sorted = SortedColumn();
  const bool ascending = sorted >= 0 && states_[static_cast<std::size_t>(sorted)] == kAscending;
  ShowArrow(sorted, ascending);
  if (sorted < 0) return;
  // Without a compare handler only the arrow changes and the rows keep their order.
  if (!compare_) return;

  // Sort the rows ourselves: take them out, stable-sort, put them back with
  // their selection.
  const bool updates = updatesEnabled();
  setUpdatesEnabled(false);
  QTreeWidgetItem* current = currentItem();
  // The selection is read while the rows are still in the view: a row
  // taken out of it no longer knows it was selected.
  std::vector<std::pair<QTreeWidgetItem*, bool>> rows;
  rows.reserve(static_cast<std::size_t>(topLevelItemCount()));
  for (int i = 0; i < topLevelItemCount(); ++i) rows.emplace_back(topLevelItem(i), topLevelItem(i)->isSelected());
  // takeChildren empties the view in one step; the items stay alive in rows, owned here until
  // addChildren hands them back.
  invisibleRootItem()->takeChildren();
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
    const int r = compare_(a.first, b.first, sorted);
    // Descending negates the compare result rather than reversing the order, so rows comparing
    // equal (r = 0) keep their order either way: equal rows A, B stay A, B in both directions.
    return (ascending ? r : -r) < 0;
  });
  QList<QTreeWidgetItem*> sorted_items;
  for (const auto& row : rows) sorted_items.append(row.first);
  invisibleRootItem()->addChildren(sorted_items);
  for (const auto& row : rows) row.first->setSelected(row.second);
  // NoUpdate restores the current row without touching the selection just rebuilt.
  if (current != nullptr) setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
  setUpdatesEnabled(updates);
}

}  // namespace lv::uikit
