// How readable a colour is on another: relative luminance and contrast
// ratio as the web accessibility guidelines define them (sRGB), the tone of
// a palette, and the text colour chosen against a background.
#pragma once

#include "lvadmin/uikit/xp_color.h"

namespace lv::uikit {

// The contrast ratio that body text needs against its background, and the
// one the edge of a control (a check box's box) needs to be seen.
inline constexpr double kReadableContrast = 4.5;
inline constexpr double kVisibleContrast = 3.0;

// 0 (black) .. 1 (white).
double RelativeLuminance(Rgb color);

// (L1 + 0.05) / (L2 + 0.05) with L1 the lighter: 1 .. 21.
double ContrastRatio(Rgb a, Rgb b);

// A palette is dark when its text is lighter than its background.
Tone ToneOf(Rgb background, Rgb text);

// text when it reads on background (kReadableContrast or better); else text
// moved towards black or white (whichever reads better there) in steps of
// 5 %, just far enough to read, so that a coloured text keeps its hue.
Rgb ReadableOn(Rgb background, Rgb text);

// The same for any ratio: color when it has ratio against background, else
// moved towards black or white until it has.
Rgb VisibleOn(Rgb background, Rgb color, double ratio);

}  // namespace lv::uikit
