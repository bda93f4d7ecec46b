// The one strict reader of integers written as text (message file, ini
// files, configuration files, command lines).
//
// The whole text must be the number: at most one sign, then decimal
// digits, or, where the form allows it, "0x"/"0X" (or "$") and hexadecimal
// digits. No blanks, no second sign, no sign after the prefix, nothing
// after the digits; the value must lie in [min, max]. Callers trim blanks
// themselves where their format allows them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lv::text {

enum class IntegerForm {
  kDecimal,
  kDecimalOr0x,        // "0x1F" as well
  kDecimalOr0xOrDollar,  // "0x1F" and "$1F" as well
};

std::optional<std::int64_t> ReadInteger(std::string_view text, std::int64_t min, std::int64_t max,
                                        IntegerForm form = IntegerForm::kDecimal);

}  // namespace lv::text
