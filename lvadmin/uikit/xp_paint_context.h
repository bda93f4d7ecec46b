// What a painter of the flat look reads: the component's settings and
// working colours, the live system colours, and the state and colours of
// the widget being painted.
#pragma once

#include <QWidget>

#include "lvadmin/uikit/xp_control_colors.h"
#include "lvadmin/uikit/xp_settings.h"
#include "lvadmin/uikit/xp_working_colors.h"

namespace lv::uikit {

class TXPMenu;
class TControlSubClass;

struct PaintContext {
  const TXPMenu& look;
  const WorkingColors& colors;
  SystemColors system;
  Rgb font_color;    // the menu font's colour
  Rgb select_color;  // SelectColor as set
  bool high_color;
  int bits_per_pixel;
};

PaintContext ContextOf(const TXPMenu& look);

// The background colour of the widget's parent (the system face without one).
Rgb ParentColor(const QWidget* widget);
// The widget's own colour: the base colour for the kinds that hold text
// (edits, memos, lists, combo boxes), else its background.
Rgb ControlColor(const QWidget* widget);
// Focus in the widget or in a widget inside it.
bool HasFocusWithin(const QWidget* widget);
// The tracker's flags, the focus and the enabled state, for a painter.
ControlPaintState PaintStateOf(const TControlSubClass& tracker);

}  // namespace lv::uikit
