// What a dialog adds to the program's own text when it refuses an input:
// the field or row the refusal is about and, for a number, the range the
// field takes. The program's text stays as it is, on the first line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lv::ui {

// "Invalid IP Address." + "\n" + "Gateway".
std::string FieldRefusalText(std::string text, std::string_view field);
// "Invalid settings." + "\n" + "Refresh Rate (1-99)".
std::string RangeRefusalText(std::string text, std::string_view field, std::int64_t low, std::int64_t high);
// "Row 2", the row of a grid or list (counted from 1).
std::string RowName(std::size_t row_from_one);

}  // namespace lv::ui
