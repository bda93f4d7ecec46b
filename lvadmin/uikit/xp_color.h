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

// Which way round a palette is: dark text on light faces, or light text on
// dark faces. The rules above were made for a light palette; on a dark one
// each is applied mirrored (to the colour's complement and back), so that
// "lighter" means further from the text colour on either palette: fills
// that are near white under dark text become near black under light text,
// shades that darken a light face lighten a dark one, and the fixed black
// and white of marks and arrows change places.
enum class Tone { kLight, kDark };

// 255 - each channel.
Rgb Complement(Rgb color);

// The rules for a palette of the given tone; for kLight exactly the rules above.
Rgb NewColor(Tone tone, Rgb color, int percent);
Rgb GetShadeColor(Tone tone, Rgb color, int shade);
Rgb GrayColor(Tone tone, Rgb color, int level);
// A fixed colour of the light look (black, white, silver, grey) as it is
// painted on a palette of this tone.
Rgb Ink(Tone tone, Rgb light_look_color);

}  // namespace lv::uikit
