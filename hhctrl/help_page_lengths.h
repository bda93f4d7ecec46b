// The lengths a help page writes, in its tags' size attributes and in its
// style, bounded: the viewer's layout computes in fixed point, and a length
// beyond some ten million pixels (a cell padding of 40,000,000, or a
// margin of 10,000 em of a 10,000-pixel font) overflows it and keeps it
// running in circles. A help page's lengths are a few hundred pixels.
#pragma once

#include <cstdint>
#include <string_view>

namespace hhctrl {

// The largest number of a length by its unit: pixels, points, millimetres,
// per cent, or none; inches, centimetres and picas; the font's em and ex.
inline constexpr std::uint64_t kMaxLength = 10000;
inline constexpr std::uint64_t kMaxLongUnitLength = 100;
inline constexpr std::uint64_t kMaxFontRelativeLength = 10;

// True when every number of a style text (a style sheet, a style element
// or a style attribute) is within the bounds (numbers inside names and
// colours, such as "h2" or "#123456", are no lengths).
bool StyleLengthsFit(std::string_view style);

// True when the size attributes (width, cellpadding, border...) and the
// style attribute of a start tag are within them; tag is the text between
// "<" and ">".
bool TagLengthsFit(std::string_view tag);

}  // namespace hhctrl
