// Keeps a list's selection and current row across a rebuild of its rows,
// by the identity of what each row shows (a device's position names the
// same device for the whole run), not by row number: after a refresh the
// same devices stay selected and the same device stays current, wherever
// the sort puts them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace lv::ui {

using RowIdentity = std::int64_t;

struct KeptSelection {
  std::vector<RowIdentity> selected;
  std::optional<RowIdentity> current;
};

struct RestoredSelection {
  std::vector<std::size_t> selected_rows;  // rows of the new list, in its order
  std::optional<std::size_t> current_row;
};

// rows: the identity of each row of the rebuilt list, in its order. Rows
// whose identity is gone are simply not selected.
RestoredSelection RestoreSelection(const KeptSelection& kept, const std::vector<RowIdentity>& rows);

}  // namespace lv::ui
