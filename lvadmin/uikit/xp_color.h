// Colour rules of the flat look: lightening towards white, the shade used
// for borders and shadows, the grey of disabled images, and the text colour
// of a selected top-level menu item. Pure arithmetic on 8-bit channels.
#pragma once

#include <cstdint>

namespace lv::uikit {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kSilver{0xC0, 0xC0, 0xC0};
inline constexpr Rgb kGray{0x80, 0x80, 0x80};

// numerator / denominator rounded to the nearest integer, halves to the
// even neighbour (the rounding the look was designed with); denominator > 0.
int RoundHalfEven(long long numerator, long long denominator);

// Lightens each channel towards 255 by percent (at most 100; below 0 counts
// as 0): channel + round((255 - channel) * percent / 100).
Rgb NewColor(Rgb color, int percent);

// Darkens: red - shade, green - shade + 2, blue - shade, each kept in 0..255.
Rgb GetShadeColor(Rgb color, int shade);

// The grey min((red + green + blue) / 3 + level, 240) in all three channels.
Rgb GrayColor(Rgb color, int level);

// The caption colour of a selected top-level item drawn on back: lightened
// by 90 when back is dark enough ((red + blue) / 2 < 151 and green < 201),
// else the font's colour.
Rgb TopMenuFontColor(Rgb back, Rgb font_color);

}  // namespace lv::uikit
