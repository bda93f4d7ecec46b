// How a tool-bar button is painted in each of its states: the background,
// the state fill and its outline, the drop-down split, and whether a menu
// button is drawn as a top-level menu item.
#pragma once

#include <optional>

#include "lvadmin/uikit/xp_working_colors.h"

namespace lv::uikit {

struct ToolButtonState {
  bool hot = false;            // under the mouse
  bool checked = false;
  bool selected = false;       // pressed
  bool down = false;           // held down (a checked button's Down)
  bool indeterminate = false;
  bool has_menu_item = false;  // a menu button of a menu bar
  bool has_dropdown_menu = false;
  bool dropdown_style = false;  // a split button with its own arrow part
  bool transparent = false;     // the tool bar is transparent
};

struct ToolButtonLook {
  std::optional<Rgb> background;  // filled over the whole button first
  std::optional<Rgb> fill;        // the state fill (top moved down 1 pixel)
  bool outline = false;           // one pixel in the selection border
  bool split_outline = false;     // two outlines: button part and arrow part
  bool as_top_menu_item = false;  // drawn by DrawTopMenuItem in the bar's colour
  bool arrow = false;             // DrawArrow near the right edge
  friend bool operator==(const ToolButtonLook&, const ToolButtonLook&) = default;
};

// The arrow part of a split button, and how much narrower the button part
// and the image area of a drop-down button are.
inline constexpr int kDropDownOutlineNarrowing = 13;
inline constexpr int kDropDownImageNarrowing = 12;

// hot_color: NewColor(SelectColor, 68) on a high-colour display without
// UseSystemColors, else the selection fill.
Rgb ToolButtonHotColor(const WorkingColors& colors, Rgb select_color, bool high_color,
                       bool use_system_colors);

ToolButtonLook ToolBarButtonLook(const ToolButtonState& state, const WorkingColors& colors,
                                 Rgb bar_color, Rgb hot_color, bool high_color);

}  // namespace lv::uikit
