/*
 * Implements the sRGB relative luminance and contrast ratio, and uses them to pick text colours.
 * ToneOf compares the luminances of text and background. VisibleOn keeps a colour that already
 * meets the ratio; otherwise it steps NewColor towards white or black until the ratio is reached.
 */
#include "lvadmin/uikit/xp_contrast.h"

#include <algorithm>
#include <cmath>

namespace lv::uikit {
namespace {

double Linear(std::uint8_t channel) {
  const double c = channel / 255.0;
  // This is the sRGB linearisation: a linear segment below 0.04045, otherwise a 2.4 power curve.
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double RelativeLuminance(Rgb c) { return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b); }

double ContrastRatio(Rgb a, Rgb b) {
  const double la = RelativeLuminance(a);
  const double lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Tone ToneOf(Rgb background, Rgb text) {
  // When text and background have equal luminance, the palette counts as light.
  return RelativeLuminance(text) > RelativeLuminance(background) ? Tone::kDark : Tone::kLight;
}

Rgb ReadableOn(Rgb background, Rgb text) { return VisibleOn(background, text, kReadableContrast); }

Rgb VisibleOn(Rgb background, Rgb text, double ratio) {
  if (ContrastRatio(background, text) >= ratio) return text;
  // The direction is whichever extreme contrasts more with the background. Towards white uses the
  // light tone and towards black the mirrored dark tone.
  const bool towards_white = ContrastRatio(background, kWhite) > ContrastRatio(background, kBlack);
  // Towards black is NewColor mirrored.
  const Tone direction = towards_white ? Tone::kLight : Tone::kDark;
  // The steps run 5 to 95 %. If none reaches the ratio, the pure extreme is returned.
  for (int percent = 5; percent < 100; percent += 5) {
    const Rgb moved = NewColor(direction, text, percent);
    if (ContrastRatio(background, moved) >= ratio) return moved;
  }
  return towards_white ? kWhite : kBlack;
}

}  // namespace lv::uikit
