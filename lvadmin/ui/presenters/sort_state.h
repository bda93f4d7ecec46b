// The sort state of a report view's columns, shared by every view of the
// main window: per column 0 descending, 1 ascending, 2 not sorted; at most
// one column sorted.
#pragma once

#include <cstddef>
#include <vector>

namespace lv::ui {

inline constexpr int kSortDescending = 0;
inline constexpr int kSortAscending = 1;
inline constexpr int kSortNone = 2;

class SortStates {
 public:
  explicit SortStates(std::size_t columns = 0) : states_(columns, kSortNone) {}

  void Resize(std::size_t columns) { states_.assign(columns, kSortNone); }
  std::size_t Columns() const { return states_.size(); }
  int State(std::size_t column) const {
    return column < states_.size() ? states_[column] : kSortNone;
  }
  // Every column unsorted, the given one in state.
  void SetSortColumn(std::size_t column, int state);
  // A column that was unsorted or descending becomes ascending, an
  // ascending one descending; every other column unsorted.
  void ToggleSortColumn(std::size_t column);
  // The sorted column, or -1 when none is.
  int SortedColumn() const;

 private:
  std::vector<int> states_;
};

// A compare handler's three-way result signed by the sort parameter
// (1 ascending, anything else descending).
inline int SignedBySortState(int result, int state) {
  return state == kSortAscending ? result : -result;
}

}  // namespace lv::ui
