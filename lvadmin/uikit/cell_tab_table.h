// The class library's string grid as a table that Tab goes through cell by
// cell, as the grid's own Tab does, and leaves as any control: Tab past the
// last cell and Shift+Tab before the first move the focus on to the
// dialog's next (previous) control, and Ctrl+Tab (Ctrl+Shift+Tab) leaves
// at once, from a cell being edited too. A typed cell is kept when Tab
// leaves it.
#pragma once

#include <QTableWidget>

namespace lv::uikit {

class CellTabTable : public QTableWidget {
 public:
  explicit CellTabTable(QWidget* parent = nullptr);

 protected:
  bool focusNextPrevChild(bool next) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  friend class LeavingDelegate;
  // Whether Tab (next) or Shift+Tab would go round to the other end.
  bool AtEnd(bool next);
  // Moves the focus to the control after (before) the table.
  void Leave(bool next);

  bool leaving_ = false;  // Ctrl+Tab in an editor: the editor closes, then the table is left
};

}  // namespace lv::uikit
