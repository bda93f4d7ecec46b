/*
 * Turns a control's state, Tag and surrounding colours into the colours its painter draws. Every
 * lightening and shading goes through the Tone overloads, so the same rules hold on dark palettes.
 * Where branches overlap, later assignments in each function override earlier ones. BoxPen and
 * DisabledMark use the contrast helpers to keep edges and marks visible.
 */
#include "lvadmin/uikit/xp_control_colors.h"

#include "lvadmin/uikit/xp_contrast.h"

namespace lv::uikit {
namespace {

// Tag values checked against a control's Tag. Bit buttons test them as bit sets with HasTagBits;
// other kinds compare for equality.
constexpr int kTagParentTint = 1000;
constexpr int kTagNoHint = 1001;
constexpr int kTagLeftCaption = 1002;

// On a dark palette the box's edge is made visible on the box's fill.
Rgb BoxPen(Rgb pen, Rgb fill, const WorkingColors& colors) {
  // On a light palette the pen is used unchanged.
  return colors.tone == Tone::kDark ? VisibleOn(fill, pen, kVisibleContrast) : pen;
}

// The mark of a disabled box is the value it shows (a setting that may not
// be changed now): the disabled text colour, moved just far enough from the
// box's fill to read.
Rgb DisabledMark(Rgb box_fill, const WorkingColors& colors) { return ReadableOn(box_fill, colors.disabled_text); }

}  // namespace

Rgb BorderColor(const ControlPaintState& s, Rgb parent, const WorkingColors& colors) {
  // Hot or focused takes precedence over the parent's shade.
  return s.hot || s.focused ? NewColor(colors.tone, colors.selection_border, 60) : GetShadeColor(colors.tone, parent, 60);
}

Rgb EditBorderColor(const ControlPaintState& s, bool has_border, Rgb parent, Rgb own,
                    const WorkingColors& colors) {
  if (has_border) return BorderColor(s, parent, colors);
  // An edit without its own border shows a light version of the parent while hovered, unless it
  // has focus.
  return s.hot && !s.focused ? NewColor(colors.tone, parent, 60) : own;
}

Rgb RichEditFrameColor(const ControlPaintState& s, bool has_border, Rgb parent,
                       const WorkingColors& colors) {
  if (s.hot || s.focused) return NewColor(colors.tone, colors.selection_border, 60);
  return has_border ? GetShadeColor(colors.tone, parent, 60) : parent;
}

Rgb ListBoxFrameColor(const ControlPaintState& s, bool has_border, Rgb parent,
                      const WorkingColors& colors) {
  if (!s.hot && !s.focused) return has_border ? GetShadeColor(colors.tone, parent, 60) : parent;
  // Hot or focused without a border lightens the selection border further, by 80 instead of 60.
  return NewColor(colors.tone, colors.selection_border, has_border ? 60 : 80);
}

ComboLook ComboColors(const ControlPaintState& s, bool dropped_down, int tag, Rgb control,
                      Rgb parent, Rgb btn_face, const WorkingColors& colors) {
  ComboLook look;
  look.arrow = Ink(colors.tone, s.enabled ? kBlack : kWhite);
  // Precedence: hot wins over focused, and a dropped-down list overrides both.
  if (s.hot) {
    look.frame = colors.selection_border;
    look.button = colors.selection_fill;
  } else {
    look.frame = control;
    look.button = tag == kTagParentTint ? NewColor(colors.tone, parent, kButtonTint) : btn_face;
    if (s.focused) {
      look.frame = NewColor(colors.tone, colors.selection_border, 60);
      look.button = colors.checked;
    }
  }
  if (dropped_down) {
    look.frame = colors.selection_border;
    look.arrow = Ink(colors.tone, kWhite);
    look.button = colors.checked_selected;
  }
  look.wide_button = s.hot || s.focused;
  look.inner_inset = !s.hot && !s.focused;
  return look;
}

CheckLook CheckBoxColors(const ControlPaintState& s, CheckState check, Rgb window, Rgb btn_shadow,
                         Rgb highlight, const WorkingColors& colors) {
  // Positional fields: fill window, pen shadow (made visible on dark palettes), no mark, and mark
  // colour highlight.
  CheckLook look{window, BoxPen(btn_shadow, window, colors), false, highlight};
  if (s.hot || s.focused) {
    look.box_fill = colors.selection_fill;
    look.box_pen = colors.selection_border;
  }
  const bool pushed = s.pressed || s.space_down;
  if (pushed) look.box_fill = colors.checked_selected;
  // The grey state is applied after pushing, so a pushed grey box keeps the silver fill.
  if (check == CheckState::kGrayed) look.box_fill = Ink(colors.tone, kSilver);
  look.mark = check != CheckState::kUnchecked;
  // The mark colour is chosen in order: disabled, then grey, then pushed. Otherwise it keeps
  // highlight.
  if (!s.enabled) {
    look.mark_color = DisabledMark(look.box_fill, colors);
  } else if (check == CheckState::kGrayed) {
    look.mark_color = Ink(colors.tone, kGray);
  } else if (pushed) {
    look.mark_color = window;
  }
  return look;
}

CheckLook RadioColors(const ControlPaintState& s, bool checked, Rgb window, Rgb btn_shadow,
                      Rgb highlight, const WorkingColors& colors) {
  CheckLook look{window, BoxPen(btn_shadow, window, colors), checked, highlight};
  if (s.hot || s.focused) {
    look.box_fill = colors.selection_fill;
    look.box_pen = colors.selection_border;
  }
  // Disabled radios keep the box colours but change the dot colour.
  if (!s.enabled) look.mark_color = DisabledMark(look.box_fill, colors);
  return look;
}

ButtonLook ButtonColors(const ControlPaintState& s, ButtonClass kind, int tag, Rgb parent,
                        Rgb btn_face, Rgb btn_shadow, const WorkingColors& colors) {
  const bool bit = kind == ButtonClass::kBitBtn;
  // 1001 and 1003 both contain every bit of 1000, so such Tags also tint a bit button. A plain
  // button needs exactly 1000.
  const bool tinted = bit ? HasTagBits(tag, kTagParentTint) : tag == kTagParentTint;
  // For bit buttons only, holding space also lights the face as if hot.
  const bool hot_face = s.hot || (bit && s.space_down);
  ButtonLook look;
  if (hot_face) {
    look.face = NewColor(colors.tone, tinted ? parent : btn_face, kHotButtonTint);
  } else {
    look.face = tinted ? NewColor(colors.tone, parent, kButtonTint) : colors.icon_strip;
  }
  look.frame = s.hot || s.focused ? NewColor(colors.tone, colors.selection_border, 60) : btn_shadow;
  // A mouse press counts as pressed only while the pointer is still over the button; space always
  // counts.
  look.pressed = s.space_down || (s.pressed && s.hot);
  look.hint_lines = s.enabled;
  if (bit && HasTagBits(tag, kTagNoHint)) {
    look.hint_lines = false;
    // A no-hint bit button shows its press by lightening the frame instead.
    if (s.space_down || s.pressed) look.frame = NewColor(colors.tone, look.frame, 60);
  }
  look.left_caption = bit && HasTagBits(tag, kTagLeftCaption);
  // Pen and hint are derived last, from the final frame, so the no-hint adjustment carries into
  // both.
  look.pen = NewColor(colors.tone, look.frame, 30);
  look.hint = GetShadeColor(colors.tone, look.frame, 50);
  return look;
}

Rgb DefaultButtonEdge(const ButtonLook& look) { return VisibleOn(look.face, look.frame, kVisibleContrast); }

std::optional<Rgb> SpeedButtonDownFill(bool down, bool hot, int bits_per_pixel, Rgb face,
                                       const WorkingColors& colors) {
  if (!down) return std::nullopt;
  // At 16 bits per pixel or fewer, the plain checked colour is used instead of subtle tints.
  if (bits_per_pixel <= 16) return colors.checked;
  return hot ? NewColor(colors.tone, colors.selection_fill, 20) : NewColor(colors.tone, face, 5);
}

// The checks run in order, so disabled outranks pressed and pressed outranks down. Example: four
// glyphs, disabled and down gives 2.
int GlyphNumber(bool enabled, bool pressed, bool down, int glyph_count) {
  if (!enabled && glyph_count >= 2) return 2;
  if (pressed && glyph_count >= 3) return 3;
  if (down && glyph_count >= 4) return 4;
  return 1;
}

std::optional<BevelColors> PanelBevelColors(Bevel bevel, Rgb panel, Tone tone) {
  const Rgb shadow = GetShadeColor(tone, panel, 60);
  const Rgb light = NewColor(tone, panel, 60);
  switch (bevel) {
    case Bevel::kNone: return std::nullopt;
    case Bevel::kLowered: return BevelColors{shadow, light};
    case Bevel::kRaised:
    case Bevel::kSpace: return BevelColors{light, shadow};
  }
  // This is reached only for a Bevel value outside the listed cases.
  return std::nullopt;
}

BevelColors GroupBoxFrameColors(bool three_d, Rgb color, Tone tone) {
  const Rgb shadow = GetShadeColor(tone, color, 60);
  // A flat group box uses the shadow on both sides, because its second, reversed frame is not
  // drawn.
  return three_d ? BevelColors{NewColor(tone, color, 60), shadow} : BevelColors{shadow, shadow};
}

}  // namespace lv::uikit
