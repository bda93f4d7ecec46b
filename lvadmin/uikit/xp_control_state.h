// The per-control state of a styled control: hot, pressed, space down and
// space painted, moved by what happens to the control, and whether each
// event asks for a repaint. Pure; TControlSubClass feeds it the toolkit's
// events.
#pragma once

namespace lv::uikit {

enum class ControlEvent {
  kFocusIn,
  kFocusOut,
  kMouseDown,       // left button
  kMouseUp,
  kDoubleClick,     // left button; a second press for buttons and check boxes
  kSpaceDown,       // every key-down of the space key, repeats included
  kSpaceUp,
  kCheckChanged,    // the check state was set
  kButtonState,     // the button's pushed state changed
  kEnabledChanged,
  kPaletteChanged,  // the parent's or the control's colours
  kMouseEnter,
  kMouseLeave,
  kExit,            // the focus moved to another control of the form
};

struct ControlFlags {
  bool hot = false;            // mouse over the control, or focus received
  bool pressed = false;        // left mouse button down on the control
  bool space_down = false;     // space key held
  bool space_painted = false;  // the space-down state has been painted once
  friend bool operator==(const ControlFlags&, const ControlFlags&) = default;
};

class ControlState {
 public:
  // Applies one event; enabled is the control's state after the event, and
  // double_click_presses tells whether a double click counts as a press
  // (buttons, speed buttons and check boxes). Returns whether to repaint.
  bool Apply(ControlEvent event, bool enabled, bool double_click_presses);

  const ControlFlags& Flags() const { return flags_; }

 private:
  ControlFlags flags_;
};

}  // namespace lv::uikit
