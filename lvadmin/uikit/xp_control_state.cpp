/*
 * Moves a control's four flags by one event and reports whether the change needs a repaint. An
 * event the control ignores returns false and leaves the flags unchanged: a double click that does
 * not press, or a mouse enter or leave on a disabled control.
 */
#include "lvadmin/uikit/xp_control_state.h"

namespace lv::uikit {

bool ControlState::Apply(ControlEvent event, bool enabled, bool double_click_presses) {
  ControlFlags& f = flags_;
  switch (event) {
    case ControlEvent::kFocusIn:
      f.hot = true;
      return true;
    case ControlEvent::kFocusOut:
    case ControlEvent::kExit:
      f.hot = false;
      return true;
    case ControlEvent::kMouseDown:
      f.pressed = true;
      return true;
    case ControlEvent::kMouseUp:
      f.pressed = false;
      return true;
    case ControlEvent::kDoubleClick:
      if (!double_click_presses) return false;
      f.pressed = true;
      return true;
    case ControlEvent::kSpaceDown: {
      f.space_down = true;
      // Key repeats arrive as more space-down events, but only the first one after a space-up asks
      // for a repaint, because space_painted stays set until kSpaceUp clears it.
      const bool paint = !f.space_painted;
      f.space_painted = true;
      return paint;
    }
    case ControlEvent::kSpaceUp:
      f.space_down = false;
      f.space_painted = false;
      return true;
    case ControlEvent::kCheckChanged:
      f.hot = false;
      return true;
    case ControlEvent::kButtonState:
    case ControlEvent::kPaletteChanged:
      return true;
    case ControlEvent::kEnabledChanged:
      if (!enabled) f.hot = false;
      return true;
    case ControlEvent::kMouseEnter:
    case ControlEvent::kMouseLeave:
      // A disabled control does not follow the mouse.
      if (!enabled) return false;
      f.hot = event == ControlEvent::kMouseEnter;
      return true;
  }
  return false;
}

}  // namespace lv::uikit
