#include "lvadmin/core/cfgfile/cfg_numbers.h"

#include <charconv>

#include "platform/ini/ini_text.h"

namespace lv::core::cfg {

namespace {

std::optional<std::uint64_t> ParseDigits(std::string_view digits, int base) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

bool HasHexPrefix(std::string_view text) {
  return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

}  // namespace

std::optional<std::int64_t> ParseInteger(std::string_view text) {
  text = lv::ini::TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  std::optional<std::uint64_t> magnitude =
      HasHexPrefix(text) ? ParseDigits(text.substr(2), 16) : ParseDigits(text, 10);
  if (!magnitude || *magnitude > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  auto value = static_cast<std::int64_t>(*magnitude);
  return negative ? -value : value;
}

std::optional<std::uint32_t> ParseHex(std::string_view text) {
  if (!HasHexPrefix(text)) return std::nullopt;
  std::optional<std::uint64_t> value = ParseDigits(text.substr(2), 16);
  if (!value || *value > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

bool FitsWidth(std::int64_t value, std::size_t width) {
  const int bits = static_cast<int>(8 * width);
  const std::int64_t low = -(std::int64_t{1} << (bits - 1));
  const std::int64_t high = (std::int64_t{1} << bits) - 1;
  return low <= value && value <= high;
}

}  // namespace lv::core::cfg
