// The title bar of a fixed-size dialog and of a message box: the title and
// the close box, no minimise or maximise box. Window managers that honour
// the window's hints (its Motif decorations and functions) draw exactly
// these; Openbox draws its own buttons whatever the hints say, but a
// fixed-size window still cannot be maximised there.
#pragma once

#include <QWidget>

namespace lv::uikit {

inline constexpr Qt::WindowFlags kTitleAndCloseOnly =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Gives the window the title bar above (call before it is first shown).
inline void SetTitleAndCloseOnly(QWidget& window) { window.setWindowFlags(kTitleAndCloseOnly); }

// True when the window asks for its title and close box only (Qt adds the
// window menu to a window with a close box).
inline bool HasTitleAndCloseOnly(const QWidget& window) {
  const Qt::WindowFlags flags = window.windowFlags();
  return (flags & kTitleAndCloseOnly) == kTitleAndCloseOnly &&
         !(flags & (Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
}

}  // namespace lv::uikit
