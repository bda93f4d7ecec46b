/*
 * Makes Tab and Ctrl+Tab leave the grid the way they would leave any other control. When no cell
 * is being edited, Tab arrives through focusNextPrevChild, which asks AtEnd whether the move would
 * wrap round. While a cell is being edited, Tab arrives through closeEditor instead, where the
 * delegate's leaving_ flag or AtEnd decides whether the editor closes in place and the focus
 * leaves. Leave calls QWidget's own focus chain, which bypasses the table's move from cell to
 * cell.
 */
#include "lvadmin/uikit/cell_tab_table.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <utility>

namespace lv::uikit {
namespace {

bool IsTab(const QKeyEvent& key) { return key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab; }

bool Forward(const QKeyEvent& key) {
  return key.key() == Qt::Key_Tab && (key.modifiers() & Qt::ShiftModifier) == 0;
}

bool WithControl(const QKeyEvent& key) { return (key.modifiers() & Qt::ControlModifier) != 0; }

}  // namespace

// The cells' editors: Ctrl+Tab there closes the editor, keeping its text,
// and leaves the table.
class LeavingDelegate : public QStyledItemDelegate {
 public:
  explicit LeavingDelegate(CellTabTable& table) : QStyledItemDelegate(&table), table_(table) {}

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor != nullptr && event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      // Ctrl+Tab has to be caught in the editor's filter because the editor gets the key before
      // the table does; leaving_ tells closeEditor to leave the table rather than move to a cell.
      if (IsTab(*key) && WithControl(*key)) {
        table_.leaving_ = true;
        emit commitData(editor);
        emit closeEditor(editor, Forward(*key) ? EditNextItem : EditPreviousItem);
        return true;
      }
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }

 private:
  CellTabTable& table_;
};

CellTabTable::CellTabTable(QWidget* parent) : QTableWidget(parent) {
  setItemDelegate(new LeavingDelegate(*this));
}

bool CellTabTable::AtEnd(bool next) {
  const QModelIndex current = currentIndex();
  // With no current cell, only an empty grid counts as being at its end, so Tab leaves it;
  // otherwise Tab enters the grid.
  if (!current.isValid()) return model()->rowCount() == 0 || model()->columnCount() == 0;
  const QModelIndex to = moveCursor(next ? MoveNext : MovePrevious, Qt::NoModifier);
  if (!to.isValid()) return true;
  // Cells are compared by visual row, then visual column, so moved headers count. For example,
  // from the last cell (2,3) MoveNext wraps to (0,0), which is not after it, so AtEnd is true.
  const auto place = [this](const QModelIndex& i) {
    return std::make_pair(verticalHeader()->visualIndex(i.row()), horizontalHeader()->visualIndex(i.column()));
  };
  // Past the end the grid goes round to the other end.
  return next ? place(to) <= place(current) : place(to) >= place(current);
}

void CellTabTable::Leave(bool next) { QWidget::focusNextPrevChild(next); }

bool CellTabTable::focusNextPrevChild(bool next) {
  if (AtEnd(next)) {
    Leave(next);
    return true;
  }
  return QTableWidget::focusNextPrevChild(next);
}

void CellTabTable::keyPressEvent(QKeyEvent* event) {
  if (IsTab(*event) && WithControl(*event)) {
    Leave(Forward(*event));
    return;
  }
  QTableWidget::keyPressEvent(event);
}

void CellTabTable::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  const bool tab = hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
  const bool next = hint == QAbstractItemDelegate::EditNextItem;
  // std::exchange clears leaving_ whichever way this goes. NoHint stops the base class from
  // opening the next cell's editor before the focus leaves.
  if (tab && (std::exchange(leaving_, false) || AtEnd(next))) {
    QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
    Leave(next);
    return;
  }
  QTableWidget::closeEditor(editor, hint);
}

}  // namespace lv::uikit
