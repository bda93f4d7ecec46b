/*
 * Decides how a tool-bar button looks from its state alone, so the painter only carries the result
 * out; the hot colour is worked out separately and passed in.
 */
#include "lvadmin/uikit/xp_tool_button_rule.h"

namespace lv::uikit {

Rgb ToolButtonHotColor(const WorkingColors& colors, Rgb select_color, bool high_color,
                       bool use_system_colors) {
  return high_color && !use_system_colors ? NewColor(colors.tone, select_color, 68) : colors.selection_fill;
}

ToolButtonLook ToolBarButtonLook(const ToolButtonState& s, const WorkingColors& colors,
                                 Rgb bar_color, Rgb hot_color, bool high_color) {
  ToolButtonLook look;
  if (!s.transparent) look.background = high_color ? NewColor(colors.tone, bar_color, 16) : bar_color;
  const bool empty = !s.hot && !s.checked && !s.selected && !s.down && !s.indeterminate;
  // The first matching branch wins. Hot and also checked, down or pressed gives the
  // checked-selected fill; hot alone gives the hot colour; checked alone gives the checked colour.
  // An idle menu button on an opaque bar is filled in the bar's colour.
  if (s.hot && (s.checked || s.down || s.selected)) {
    look.fill = colors.checked_selected;
    look.outline = true;
  } else if (s.hot) {
    look.fill = hot_color;
    look.outline = true;
  } else if (s.checked) {
    look.fill = colors.checked;
    look.outline = true;
  } else if (s.indeterminate) {
    look.fill = hot_color;
  } else if (s.has_menu_item && empty && !s.transparent) {
    look.fill = bar_color;
  }
  look.split_outline = look.outline && s.dropdown_style;
  look.as_top_menu_item = (s.has_menu_item || s.has_dropdown_menu) && s.selected;
  look.arrow = s.dropdown_style;
  return look;
}

}  // namespace lv::uikit
