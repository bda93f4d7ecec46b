/*
 * Gathers what the flat-look painters read into a PaintContext and supplies small widget queries
 * for them. ContextOf pairs the TXPMenu with its working colours, and resolves the font and
 * selection colour properties against system colours read from the application palette. The other
 * helpers read a widget's parent colour, its own colour and its focus, and copy a control
 * tracker's flags into a ControlPaintState.
 */
#include "lvadmin/uikit/xp_paint_context.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include "lvadmin/uikit/control_sub_class.h"
#include "lvadmin/uikit/txp_menu.h"
#include "lvadmin/uikit/xp_system_palette.h"

namespace lv::uikit {

PaintContext ContextOf(const TXPMenu& look) {
  // System colours are read from the application palette on each call, so a changed palette shows
  // at the next paint.
  const SystemColors system = SystemColorsFromPalette(QApplication::palette());
  return PaintContext{look,
                      look.Colors(),
                      system,
                      Resolve(look.ColorSettings().font_color, system),
                      Resolve(look.ColorSettings().select_color, system),
                      look.HighColor(),
                      look.BitsPerPixel()};
}

Rgb ParentColor(const QWidget* widget) {
  // A null widget, or one without a parent, falls back to the application's Button colour.
  const QWidget* parent = widget != nullptr ? widget->parentWidget() : nullptr;
  if (parent == nullptr) return ToRgb(QApplication::palette().color(QPalette::Button));
  return ToRgb(parent->palette().color(parent->backgroundRole()));
}

Rgb ControlColor(const QWidget* widget) {
  const bool holds_text = qobject_cast<const QLineEdit*>(widget) != nullptr ||
                          qobject_cast<const QComboBox*>(widget) != nullptr ||
                          qobject_cast<const QAbstractScrollArea*>(widget) != nullptr;
  // widget must not be null; its palette is read without a check.
  return ToRgb(widget->palette().color(holds_text ? QPalette::Base : widget->backgroundRole()));
}

bool HasFocusWithin(const QWidget* widget) {
  const QWidget* focus = QApplication::focusWidget();
  // When no widget has focus, the result is false for any widget.
  return focus != nullptr && (focus == widget || widget->isAncestorOf(focus));
}

ControlPaintState PaintStateOf(const TControlSubClass& tracker) {
  // Control() must return a widget; it is dereferenced without a check.
  const QWidget* w = tracker.Control();
  ControlPaintState s;
  s.enabled = w->isEnabled();
  s.hot = tracker.Flags().hot;
  s.focused = HasFocusWithin(w);
  s.pressed = tracker.Flags().pressed;
  s.space_down = tracker.Flags().space_down;
  return s;
}

}  // namespace lv::uikit
