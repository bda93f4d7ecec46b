/*
 * Restores a selection by matching each new row's identity against the kept ones.
 */
#include "lvadmin/ui/presenters/row_selection.h"

#include <algorithm>

namespace lv::ui {

RestoredSelection RestoreSelection(const KeptSelection& kept, const std::vector<RowIdentity>& rows) {
  RestoredSelection out;
  // A sorted copy allows binary search; every row with a kept identity is selected, duplicates
  // included, while current is the first match only.
  std::vector<RowIdentity> selected = kept.selected;
  std::sort(selected.begin(), selected.end());
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (std::binary_search(selected.begin(), selected.end(), rows[row])) out.selected_rows.push_back(row);
    if (kept.current && !out.current_row && rows[row] == *kept.current) out.current_row = row;
  }
  return out;
}

}  // namespace lv::ui
