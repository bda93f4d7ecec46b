/*
 * Parses numbers from configuration-file text and checks whether a value fits a field width.
 * ParseInteger accepts decimal or 0x text after trimming blanks, over the full 64-bit range.
 * ParseHex demands the prefix and the unsigned 32-bit range.
 */
#include "lvadmin/core/cfgfile/cfg_numbers.h"

#include <climits>

#include "platform/ini/ini_text.h"
#include "platform/text/integer_text.h"

namespace lv::core::cfg {

namespace {

bool HasHexPrefix(std::string_view text) {
  return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

}  // namespace

std::optional<std::int64_t> ParseInteger(std::string_view text) {
  return lv::text::ReadInteger(lv::ini::TrimBlanks(text), INT64_MIN, INT64_MAX, lv::text::IntegerForm::kDecimalOr0x);
}

std::optional<std::uint32_t> ParseHex(std::string_view text) {
  // Without the prefix, "1A" and "26" are both refused; ParseHex does not trim, so a leading blank
  // fails too.
  if (!HasHexPrefix(text)) return std::nullopt;
  std::optional<std::int64_t> value = lv::text::ReadInteger(text, 0, UINT32_MAX, lv::text::IntegerForm::kDecimalOr0x);
  if (!value) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

bool FitsWidth(std::int64_t value, std::size_t width) {
  // The accepted range covers both signed and unsigned values of the width: width 1 accepts -128
  // to 255.
  const int bits = static_cast<int>(8 * width);
  const std::int64_t low = -(std::int64_t{1} << (bits - 1));
  const std::int64_t high = (std::int64_t{1} << bits) - 1;
  return low <= value && value <= high;
}

}  // namespace lv::core::cfg
