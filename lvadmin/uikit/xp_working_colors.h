// The thirteen working colours every painter uses, worked out from the
// colour properties, the system colours and the display depth by one table:
// the basic rule, high colour with UseDimColor, and UseSystemColors on a
// high-colour and on a low-colour display.
#pragma once

#include "lvadmin/uikit/xp_settings.h"

namespace lv::uikit {

struct WorkingColors {
  Rgb fill;                 // menu background
  Rgb icon_strip;           // icon strip, button faces
  Rgb selection_fill;
  Rgb selection_border;
  Rgb selection_text;
  Rgb checked;              // checked area
  Rgb checked_selected;     // checked area, selected
  Rgb check_frame;
  Rgb menu_bar;
  Rgb disabled_text;
  Rgb separator;
  Rgb frame_shadow;
  Rgb frame_shadow2;
  // The tone of the palette they were worked out on: the painters apply
  // their own colour rules in it too.
  Tone tone = Tone::kLight;
  friend bool operator==(const WorkingColors&, const WorkingColors&) = default;
};

// High colour: the display has 16 or more bits per pixel.
inline bool IsHighColor(int bits_per_pixel) { return bits_per_pixel >= 16; }

WorkingColors ComputeWorkingColors(const XPColorSettings& settings, const SystemColors& system,
                                   bool high_color);

}  // namespace lv::uikit
