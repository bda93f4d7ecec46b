/*
 * Colour arithmetic on 8-bit channels. Channel clamps every result into 0..255, and RoundHalfEven
 * does the integer rounding of the percentage lightening. The Tone overloads reuse the
 * light-palette rules: on a dark tone they complement the input, apply the rule, and complement
 * the result. TopMenuFontColor chooses between a lightened background and the given font colour.
 */
#include "lvadmin/uikit/xp_color.h"

#include <algorithm>

namespace lv::uikit {
namespace {

// Clamping here lets callers pass sums and differences that leave 0..255, such as a red of 10
// minus a shade of 60.
std::uint8_t Channel(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

std::uint8_t Lighten(std::uint8_t channel, int percent) {
  // Example: channel 200 at 50 % gives 55 * 50 / 100 = 27.5, which rounds to the even 28, giving
  // 228. At 100 % every channel becomes 255.
  return Channel(channel + RoundHalfEven(static_cast<long long>(255 - channel) * percent, 100));
}

}  // namespace

int RoundHalfEven(long long numerator, long long denominator) {
  // Rounding works on the magnitude and restores the sign afterwards, so -2.5 becomes -2 just as
  // 2.5 becomes 2.
  const bool negative = numerator < 0;
  const long long n = negative ? -numerator : numerator;
  long long q = n / denominator;
  const long long twice_rest = 2 * (n % denominator);
  // Comparing twice the remainder with the denominator finds halves without floating point.
  // Example: 2750 / 100 gives q = 27 and twice_rest = 100, an exact half with q odd, so q becomes
  // 28.
  if (twice_rest > denominator || (twice_rest == denominator && (q % 2) == 1)) ++q;
  return static_cast<int>(negative ? -q : q);
}

Rgb NewColor(Rgb color, int percent) {
  const int p = std::clamp(percent, 0, 100);
  return {Lighten(color.r, p), Lighten(color.g, p), Lighten(color.b, p)};
}

Rgb GetShadeColor(Rgb color, int shade) {
  // Green is darkened 2 less than red and blue. Example: 200,200,200 with shade 60 gives
  // 140,142,140.
  return {Channel(color.r - shade), Channel(color.g - shade + 2), Channel(color.b - shade)};
}

Rgb GrayColor(Rgb color, int level) {
  // The average truncates, and the cap of 240 keeps the grey from reaching white. Example:
  // 250,250,250 with level 10 gives min(260, 240) = 240.
  const int grey = std::min((color.r + color.g + color.b) / 3 + level, 240);
  const std::uint8_t c = Channel(grey);
  return {c, c, c};
}

Rgb Complement(Rgb c) {
  return {static_cast<std::uint8_t>(255 - c.r), static_cast<std::uint8_t>(255 - c.g),
          static_cast<std::uint8_t>(255 - c.b)};
}

Rgb NewColor(Tone tone, Rgb color, int percent) {
  return tone == Tone::kLight ? NewColor(color, percent) : Complement(NewColor(Complement(color), percent));
}

Rgb GetShadeColor(Tone tone, Rgb color, int shade) {
  return tone == Tone::kLight ? GetShadeColor(color, shade)
                              : Complement(GetShadeColor(Complement(color), shade));
}

Rgb GrayColor(Tone tone, Rgb color, int level) {
  return tone == Tone::kLight ? GrayColor(color, level) : Complement(GrayColor(Complement(color), level));
}

Rgb Ink(Tone tone, Rgb light_look_color) {
  return tone == Tone::kLight ? light_look_color : Complement(light_look_color);
}

Rgb TopMenuFontColor(Rgb back, Rgb font_color) {
  // Example: back 0,0,128 has (0 + 128) / 2 = 64 < 151 and green 0 < 201, so the text becomes
  // NewColor(back, 90).
  if ((back.r + back.b) / 2 < 151 && back.g < 201) return NewColor(back, 90);
  return font_color;
}

}  // namespace lv::uikit
