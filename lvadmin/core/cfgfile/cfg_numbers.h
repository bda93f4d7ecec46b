// Number texts of the configuration file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lv::core::cfg {

// An integer: blanks around it, an optional sign, then decimal digits or
// "0x"/"0X" and hexadecimal digits. Anything else, or a magnitude beyond
// 64 bits, gives nothing.
std::optional<std::int64_t> ParseInteger(std::string_view text);

// "0x"/"0X" followed by hexadecimal digits, nothing else, at most 32 bits.
std::optional<std::uint32_t> ParseHex(std::string_view text);

// True when the value fits a field of that width read as signed or as
// unsigned: 8 bits -128..255, 16 bits -32768..65535, 32 bits
// -2^31..2^32-1. The export writes 32-bit fields as signed decimals, so
// both readings must come back.
bool FitsWidth(std::int64_t value, std::size_t width);

}  // namespace lv::core::cfg
