/*
 * Keeps at most one column sorted by clearing every state before setting one.
 */
#include "lvadmin/ui/presenters/sort_state.h"

#include <algorithm>

namespace lv::ui {

void SortStates::SetSortColumn(std::size_t column, int state) {
  std::fill(states_.begin(), states_.end(), kSortNone);
  if (column < states_.size()) states_[column] = state;
}

void SortStates::ToggleSortColumn(std::size_t column) {
  const int previous = State(column);
  // (previous + 1) % 2 turns descending 0 into ascending 1, ascending 1 into descending 0, and
  // unsorted 2 into 1.
  SetSortColumn(column, (previous + 1) % 2);
}

int SortStates::SortedColumn() const {
  for (std::size_t i = 0; i < states_.size(); ++i) {
    if (states_[i] != kSortNone) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace lv::ui
