/*
 * Parses a whole string as a signed 64-bit integer. ReadInteger strips one sign and a base prefix
 * the form allows. Magnitude adds up the digits as unsigned, checking against the largest
 * magnitude the sign permits. The result is then negated if needed and checked against [min, max].
 */
#include "platform/text/integer_text.h"

namespace lv::text {
namespace {

int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  // Letters beyond the base, such as 'a' in base 10, also give -1.
  return value < base ? value : -1;
}

// The digits' value, or nothing when a character is not a digit of the base
// or the value passes `limit`.
std::optional<std::uint64_t> Magnitude(std::string_view digits, int base, std::uint64_t limit) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    int digit = DigitValue(c, base);
    if (digit < 0) return std::nullopt;
    const auto b = static_cast<std::uint64_t>(base);
    const auto d = static_cast<std::uint64_t>(digit);
    // Checks value*b + d <= limit without overflowing. For example, with limit 255 in base 10,
    // value 25 and digit 6: (255-6)/10 = 24 < 25, so it is rejected, as 256 would be.
    if (value > (limit - d) / b) return std::nullopt;
    value = value * b + d;
  }
  return value;
}

}  // namespace

std::optional<std::int64_t> ReadInteger(std::string_view text, std::int64_t min, std::int64_t max,
                                        IntegerForm form) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (form != IntegerForm::kDecimal && text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  } else if (form == IntegerForm::kDecimalOr0xOrDollar && !text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  // INT64_MIN's magnitude is one more than INT64_MAX's.
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : static_cast<std::uint64_t>(INT64_MAX);
  std::optional<std::uint64_t> magnitude = Magnitude(text, base, limit);
  if (!magnitude) return std::nullopt;
  std::int64_t value = 0;
  if (!negative) {
    value = static_cast<std::int64_t>(*magnitude);
  } else if (*magnitude == limit) {
    value = INT64_MIN;
  } else {
    value = -static_cast<std::int64_t>(*magnitude);
  }
  if (value < min || value > max) return std::nullopt;
  return value;
}

}  // namespace lv::text
