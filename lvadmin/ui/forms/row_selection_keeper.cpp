/*
 * The constructor records the identities of the selected top-level rows, the current row's
 * identity and the vertical scroll value. Restore reads the identities of the rows now present,
 * lets RestoreSelection turn the kept identities into row indexes, and reapplies selection,
 * current row and scroll. Child items are not looked at.
 */
#include "lvadmin/ui/forms/row_selection_keeper.h"

#include <QScrollBar>

namespace lv::ui {

RowSelectionKeeper::RowSelectionKeeper(QTreeWidget& view, int identity_role)
    : view_(view), role_(identity_role), scroll_(view.verticalScrollBar()->value()) {
  for (int i = 0; i < view_.topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = view_.topLevelItem(i);
    // The identity is read as a 64-bit integer from column 0 under the given role.
    if (item->isSelected()) kept_.selected.push_back(item->data(0, role_).toLongLong());
  }
  if (const QTreeWidgetItem* current = view_.currentItem()) {
    kept_.current = current->data(0, role_).toLongLong();
  }
}

void RowSelectionKeeper::Restore() {
  std::vector<RowIdentity> rows;
  rows.reserve(static_cast<std::size_t>(view_.topLevelItemCount()));
  for (int i = 0; i < view_.topLevelItemCount(); ++i) {
    rows.push_back(view_.topLevelItem(i)->data(0, role_).toLongLong());
  }
  const RestoredSelection restored = RestoreSelection(kept_, rows);
  if (restored.current_row) {
    // NoUpdate makes the row current without touching the selection, so only the rows selected
    // next end up selected.
    view_.setCurrentItem(view_.topLevelItem(static_cast<int>(*restored.current_row)), 0,
                         QItemSelectionModel::NoUpdate);
  }
  for (std::size_t row : restored.selected_rows) view_.topLevelItem(static_cast<int>(row))->setSelected(true);
  // The scroll value is set last, after setCurrentItem may have scrolled to the current row.
  view_.verticalScrollBar()->setValue(scroll_);
}

}  // namespace lv::ui
