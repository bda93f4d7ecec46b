/*
 * Resolve turns a colour setting into an RGB value, taking it from the system colours when the
 * setting names one. ComputeWorkingColors derives the working colours in the palette's tone. With
 * UseSystemColors they come from the system face, highlight and shadow; otherwise they come from
 * the settings. Lightened variants are used only on a high-colour display.
 */
#include "lvadmin/uikit/xp_working_colors.h"

namespace lv::uikit {

Rgb Resolve(const XPColor& color, const SystemColors& system) {
  switch (color.system) {
    case SystemColor::kNone: return color.rgb;
    case SystemColor::kBtnFace: return system.btn_face;
    case SystemColor::kHighlight: return system.highlight;
    case SystemColor::kBtnShadow: return system.btn_shadow;
    case SystemColor::kWindow: return system.window;
    case SystemColor::kInactiveCaption: return system.inactive_caption;
    case SystemColor::kMenuText: return system.menu_text;
  }
  // Reached only for a system value outside the cases above; the setting's own RGB is then used.
  return color.rgb;
}

WorkingColors ComputeWorkingColors(const XPColorSettings& s, const SystemColors& sys, bool high) {
  const auto rgb = [&](const XPColor& c) { return Resolve(c, sys); };
  // On a dark palette every rule is applied mirrored (xp_color.h).
  const Tone tone = sys.tone;
  const auto lighten = [tone](Rgb c, int p) { return NewColor(tone, c, p); };
  const auto shade_of = [tone](Rgb c, int shade) { return GetShadeColor(tone, c, shade); };
  const Rgb white = Ink(tone, kWhite);
  const Rgb silver = Ink(tone, kSilver);
  const Rgb face = sys.btn_face;
  const Rgb shadow = sys.btn_shadow;
  const Rgb font = rgb(s.font_color);
  WorkingColors w;
  w.tone = tone;
  // The frame shadows follow the face in every column.
  w.frame_shadow = high ? shade_of(face, 90) : shadow;
  w.frame_shadow2 = high ? shade_of(face, 76) : shadow;
  if (s.use_system_colors) {
    const Rgb hl = sys.highlight;
    w.fill = high ? lighten(face, 86) : white;
    w.icon_strip = high ? lighten(face, 16) : face;
    w.selection_fill = high ? lighten(hl, 68) : white;
    w.selection_border = hl;
    w.selection_text = font;
    w.checked = high ? lighten(hl, 80) : white;
    w.checked_selected = high ? lighten(hl, 50) : white;
    w.check_frame = hl;
    w.menu_bar = face;
    w.disabled_text = high ? lighten(shadow, 10) : shadow;
    w.separator = high ? lighten(shadow, 25) : shadow;
    return w;
  }
  const Rgb select = rgb(s.select_color);
  // UseDimColor takes effect only on a high-colour display. It gives lighten(select, 68) for the
  // selection fill, 80 for checked and 50 for checked-selected, the same percentages the system
  // path applies to the highlight.
  const bool dim = high && s.use_dim_color;
  w.fill = rgb(s.color);
  w.icon_strip = rgb(s.icon_back_color);
  w.selection_fill = dim ? lighten(select, 68) : select;
  w.selection_border = rgb(s.select_border_color);
  w.selection_text = rgb(s.select_font_color);
  // On a low-colour display checked areas ignore the selection colour: white when idle, silver
  // when selected.
  w.checked = !high ? white : dim ? lighten(select, 80) : select;
  w.checked_selected = !high ? silver : dim ? lighten(select, 50) : select;
  w.check_frame = rgb(s.checked_color);
  w.menu_bar = rgb(s.menu_bar_color);
  w.disabled_text = rgb(s.disabled_color);
  w.separator = rgb(s.separator_color);
  return w;
}

}  // namespace lv::uikit
