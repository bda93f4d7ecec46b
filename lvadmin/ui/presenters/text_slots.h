// What the dialogs type into a device record: texts into fixed character
// slots and numbers read from edit texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lv::ui {

// Copies the UTF-8 text into a slot of `size` bytes: at most
// min(size, max_chars + 1) - 1 bytes, cut before a character that would not
// fit whole, then zeros up to the end of the slot. A slot that already holds
// exactly the text (up to its first zero) is left as it is, bytes after the
// zero included.
void SetSlotText(char* slot, std::size_t size, std::string_view text, std::size_t max_chars);
void SetSlotText(std::uint8_t* slot, std::size_t size, std::string_view text, std::size_t max_chars);

template <std::size_t N>
void SetSlotText(char (&slot)[N], std::string_view text, std::size_t max_chars = N - 1) {
  SetSlotText(slot, N, text, max_chars);
}

// The slot's text up to its first zero or its end.
std::string SlotText(const char* slot, std::size_t size);
std::string SlotText(const std::uint8_t* slot, std::size_t size);

// A number as the dialogs read an edit: blanks around it, an optional sign
// and decimal digits; any other text counts as 0. Values beyond the 64-bit
// range saturate, so they fail every range check.
std::int64_t NumberOrZero(std::string_view text);

// A delimiter typed as one or two hexadecimal digits; any other text is 0.
std::uint8_t HexByteOrZero(std::string_view text);

// "%02X".
std::string HexByteText(std::uint8_t value);

}  // namespace lv::ui
