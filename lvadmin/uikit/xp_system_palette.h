// Where the flat look finds the system colours: one table from each system
// colour to a palette role, and the conversions between the look's
// colours and Qt's.
#pragma once

#include <QColor>
#include <QPalette>
#include <array>

#include "lvadmin/uikit/xp_settings.h"

namespace lv::uikit {

struct SystemColorRole {
  SystemColor color;
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
};

// clBtnFace: Button; clHighlight: Highlight; clBtnShadow: Dark (Light on a
// dark palette, where it lies between face and text); clWindow: Base;
// clInactiveCaption: the disabled window text; the menu font's colour:
// Text. The tone: dark when the window text is lighter than the window.
const std::array<SystemColorRole, 6>& SystemColorRoles();

SystemColors SystemColorsFromPalette(const QPalette& palette);

// The palette with its disabled text (window, edit and button text) moved
// just far enough from the disabled faces to read there (kReadableContrast),
// and so still dimmer than enabled text: for a form whose disabled controls
// show values the user reads.
QPalette WithReadableDisabledText(QPalette palette);

inline Rgb ToRgb(const QColor& c) {
  return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
          static_cast<std::uint8_t>(c.blue())};
}
inline QColor ToQColor(Rgb c) { return QColor(c.r, c.g, c.b); }

}  // namespace lv::uikit
