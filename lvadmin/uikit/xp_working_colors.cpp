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
  return color.rgb;
}

WorkingColors ComputeWorkingColors(const XPColorSettings& s, const SystemColors& sys, bool high) {
  const auto rgb = [&](const XPColor& c) { return Resolve(c, sys); };
  const Rgb face = sys.btn_face;
  const Rgb shadow = sys.btn_shadow;
  const Rgb font = rgb(s.font_color);
  WorkingColors w;
  // The frame shadows follow the face in every column.
  w.frame_shadow = high ? GetShadeColor(face, 90) : shadow;
  w.frame_shadow2 = high ? GetShadeColor(face, 76) : shadow;
  if (s.use_system_colors) {
    const Rgb hl = sys.highlight;
    w.fill = high ? NewColor(face, 86) : kWhite;
    w.icon_strip = high ? NewColor(face, 16) : face;
    w.selection_fill = high ? NewColor(hl, 68) : kWhite;
    w.selection_border = hl;
    w.selection_text = font;
    w.checked = high ? NewColor(hl, 80) : kWhite;
    w.checked_selected = high ? NewColor(hl, 50) : kWhite;
    w.check_frame = hl;
    w.menu_bar = face;
    w.disabled_text = high ? NewColor(shadow, 10) : shadow;
    w.separator = high ? NewColor(shadow, 25) : shadow;
    return w;
  }
  const Rgb select = rgb(s.select_color);
  const bool dim = high && s.use_dim_color;
  w.fill = rgb(s.color);
  w.icon_strip = rgb(s.icon_back_color);
  w.selection_fill = dim ? NewColor(select, 68) : select;
  w.selection_border = rgb(s.select_border_color);
  w.selection_text = rgb(s.select_font_color);
  w.checked = !high ? kWhite : dim ? NewColor(select, 80) : select;
  w.checked_selected = !high ? kSilver : dim ? NewColor(select, 50) : select;
  w.check_frame = rgb(s.checked_color);
  w.menu_bar = rgb(s.menu_bar_color);
  w.disabled_text = rgb(s.disabled_color);
  w.separator = rgb(s.separator_color);
  return w;
}

}  // namespace lv::uikit
