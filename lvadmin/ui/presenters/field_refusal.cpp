/*
 * Builds refusal texts by appending a second line to the program's message: the field's name,
 * optionally followed by its numeric range in parentheses, or a one-based row label.
 */
#include "lvadmin/ui/presenters/field_refusal.h"

namespace lv::ui {

std::string FieldRefusalText(std::string text, std::string_view field) {
  text += '\n';
  text += field;
  return text;
}

std::string RangeRefusalText(std::string text, std::string_view field, std::int64_t low, std::int64_t high) {
  return FieldRefusalText(std::move(text), std::string(field) + " (" + std::to_string(low) + "-" +
                                               std::to_string(high) + ")");
}

std::string RowName(std::size_t row_from_one) { return "Row " + std::to_string(row_from_one); }

}  // namespace lv::ui
