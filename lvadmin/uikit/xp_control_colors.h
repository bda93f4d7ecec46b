// The colour decisions of the control painters: border, face, fill and
// mark colours of each control kind by its state, its Tag and the colours
// of its parent. Pure; the painters only draw what these decide.
#pragma once

#include <optional>

#include "lvadmin/uikit/xp_working_colors.h"

namespace lv::uikit {

// The state a painter reads: the tracker's flags and the focus worked out
// before the paint.
struct ControlPaintState {
  bool enabled = true;
  bool hot = false;
  bool focused = false;
  bool pressed = false;     // left mouse button down on the control
  bool space_down = false;  // space key held
};

// The border rule most painters share: GetShadeColor(parent, 60) normally,
// NewColor(selection border, 60) when hot or focused.
Rgb BorderColor(const ControlPaintState& state, Rgb parent, const WorkingColors& colors);

// Edit and memo: the border rule; an edit without a border of its own shows
// NewColor(parent, 60) when hot and not focused, else its own colour.
Rgb EditBorderColor(const ControlPaintState& state, bool has_border, Rgb parent, Rgb own,
                    const WorkingColors& colors);

// Rich edit: NewColor(selection border, 60) when hot or focused; else the
// shade of the parent with a border of its own, the parent colour without.
Rgb RichEditFrameColor(const ControlPaintState& state, bool has_border, Rgb parent,
                       const WorkingColors& colors);

// List box, over the whole window: with a border of its own the border rule;
// without one the parent colour, or NewColor(selection border, 80) when hot
// or focused.
Rgb ListBoxFrameColor(const ControlPaintState& state, bool has_border, Rgb parent,
                      const WorkingColors& colors);

struct ComboLook {
  Rgb frame;
  Rgb button;
  Rgb arrow;
  bool wide_button = false;  // hot or focused: the strip is 1 pixel wider
  bool inner_inset = false;  // neither hot nor focused: the inner frame 1 pixel further in
  friend bool operator==(const ComboLook&, const ComboLook&) = default;
};

ComboLook ComboColors(const ControlPaintState& state, bool dropped_down, int tag, Rgb control,
                      Rgb parent, Rgb btn_face, const WorkingColors& colors);

enum class CheckState { kUnchecked, kChecked, kGrayed };

struct CheckLook {
  Rgb box_fill;
  Rgb box_pen;
  bool mark = false;  // draw the check mark (or the radio dot)
  Rgb mark_color;
  friend bool operator==(const CheckLook&, const CheckLook&) = default;
};

// Check box: clWindow / clBtnShadow; hot or focused the selection fill and
// border; pressed or space down the checked area (selected); grey silver.
// The mark in clHighlight (grey state 0x808080, pressed or space down
// clWindow), or the disabled text colour when disabled (moved just far
// enough from the box's fill to read: the mark is the value shown).
CheckLook CheckBoxColors(const ControlPaintState& state, CheckState check, Rgb window,
                         Rgb btn_shadow, Rgb highlight, const WorkingColors& colors);

// Radio button: as the check box without the pressed and grey variants;
// the dot in clHighlight or, disabled, as the check box's disabled mark.
CheckLook RadioColors(const ControlPaintState& state, bool checked, Rgb window, Rgb btn_shadow,
                      Rgb highlight, const WorkingColors& colors);

enum class ButtonClass { kButton, kBitBtn, kSpeedButton };

struct ButtonLook {
  Rgb face;
  Rgb frame;
  Rgb pen;                 // NewColor(frame, 30)
  Rgb hint;                // GetShadeColor(frame, 50)
  bool hint_lines = true;  // the 3-D hint (enabled buttons only)
  bool pressed = false;    // the hint along the left and top edges
  bool left_caption = false;
  friend bool operator==(const ButtonLook&, const ButtonLook&) = default;
};

// Every rule here is applied in the tone of the working colours (xp_color.h).
//
// Button faces and frames. Tag 1000 tints the face from the parent colour
// (a bit button tests bits: a Tag holding all bits of 1000, 1001 or 1002).
ButtonLook ButtonColors(const ControlPaintState& state, ButtonClass kind, int tag, Rgb parent,
                        Rgb btn_face, Rgb btn_shadow, const WorkingColors& colors);

// The inner edge of the button that Enter presses (the dialog's default,
// or the focused button that takes the default meanwhile): its frame
// colour moved until it stands off the face (kVisibleContrast), so that
// the mark moves with the default from button to button.
Rgb DefaultButtonEdge(const ButtonLook& look);

// Whether tag holds every bit of variant (1000, 1001, 1002).
inline bool HasTagBits(int tag, int variant) { return (tag & variant) == variant; }

// The fill of a flat speed button that is down: above 16 bits per pixel
// NewColor(face, 5), or NewColor(selection fill, 20) when hot; at 16 bits
// or fewer the checked area. Nothing when it is not down.
std::optional<Rgb> SpeedButtonDownFill(bool down, bool hot, int bits_per_pixel, Rgb face,
                                       const WorkingColors& colors);

// The glyph of a speed button by its state: 2 disabled (at least 2
// glyphs), 3 pressed (at least 3), 4 down (at least 4), else 1.
int GlyphNumber(bool enabled, bool pressed, bool down, int glyph_count);

enum class Bevel { kNone, kLowered, kRaised, kSpace };

struct BevelColors {
  Rgb top_left;
  Rgb bottom_right;
  friend bool operator==(const BevelColors&, const BevelColors&) = default;
};

// A panel's bevel: lowered = shadow GetShadeColor(panel, 60) top-left and
// light NewColor(panel, 60) bottom-right; raised or space the reverse.
std::optional<BevelColors> PanelBevelColors(Bevel bevel, Rgb panel, Tone tone);

// A group box's frame: light top-left and shadow bottom-right when 3-D,
// the shadow on all sides otherwise.
BevelColors GroupBoxFrameColors(bool three_d, Rgb color, Tone tone);

}  // namespace lv::uikit
