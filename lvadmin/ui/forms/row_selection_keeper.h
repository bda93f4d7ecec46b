// Keeps a report list's selected rows, current row and scroll position
// across a rebuild: made before the rows are cleared, Restore() after the
// new rows are in and sorted. Rows are known by the identity stored in
// their first column under a data role (row_selection.h).
#pragma once

#include <QTreeWidget>

#include "lvadmin/ui/presenters/row_selection.h"

namespace lv::ui {

class RowSelectionKeeper {
 public:
  RowSelectionKeeper(QTreeWidget& view, int identity_role);
  void Restore();

 private:
  QTreeWidget& view_;
  int role_;
  KeptSelection kept_;
  int scroll_ = 0;
};

}  // namespace lv::ui
