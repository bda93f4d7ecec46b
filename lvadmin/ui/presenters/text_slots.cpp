/*
 * Moves texts between edit fields and fixed-size, zero-terminated byte slots of a device record,
 * and parses numbers typed into edits. SetSlotText cuts a text so it fits without splitting a
 * UTF-8 character and zero-fills the rest. SlotText reads up to the first zero.
 */
#include "lvadmin/ui/presenters/text_slots.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace lv::ui {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The longest prefix of at most `limit` bytes that ends on a character
// boundary: a UTF-8 continuation byte never starts the cut-off part.
std::size_t WholeCharacters(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  std::size_t n = limit;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace

void SetSlotText(char* slot, std::size_t size, std::string_view text, std::size_t max_chars) {
  if (size == 0) return;
  if (SlotText(slot, size) == text) return;
  // size - 1 leaves room for the terminating zero; size 0 has already returned, so this cannot
  // wrap.
  const std::size_t limit = std::min(size - 1, max_chars);
  const std::size_t n = WholeCharacters(text, limit);
  // Zeroing the whole slot first leaves no old bytes after a shorter new text.
  std::memset(slot, 0, size);
  std::memcpy(slot, text.data(), n);
}

void SetSlotText(std::uint8_t* slot, std::size_t size, std::string_view text, std::size_t max_chars) {
  SetSlotText(reinterpret_cast<char*>(slot), size, text, max_chars);
}

std::string SlotText(const char* slot, std::size_t size) { return std::string(slot, strnlen(slot, size)); }

std::string SlotText(const std::uint8_t* slot, std::size_t size) {
  return SlotText(reinterpret_cast<const char*>(slot), size);
}

std::int64_t NumberOrZero(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return 0;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    const int digit = c - '0';
    // Once the next step would pass kMax, value sticks at kMax for every later digit; a negative
    // overflow therefore gives -kMax.
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  return negative ? -value : value;
}

std::uint8_t HexByteOrZero(std::string_view text) {
  // Three or more digits give 0 rather than being truncated, so two hex digits (at most 255)
  // always fit the byte.
  if (text.empty() || text.size() > 2) return 0;
  unsigned value = 0;
  for (char c : text) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return 0;
    }
    value = value * 16 + digit;
  }
  return static_cast<std::uint8_t>(value);
}

std::string HexByteText(std::uint8_t value) {
  char text[3];
  // A byte needs at most two hex digits, so three chars with the zero always suffice.
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

}  // namespace lv::ui
