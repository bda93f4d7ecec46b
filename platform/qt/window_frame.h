// The frame a window manager puts around a top-level window (its border
// and title bar): known once the window is framed; before that, room for
// a usual one.
#pragma once

#include <QMargins>
#include <QRect>
#include <QWidget>

namespace lv::qt {

inline constexpr QMargins kAssumedWindowFrame(4, 30, 4, 4);

inline QMargins WindowFrameMargins(const QWidget& window) {
  const QRect frame = window.frameGeometry();
  const QRect client = window.geometry();
  if (frame == client) return kAssumedWindowFrame;
  return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                  frame.bottom() - client.bottom());
}

}  // namespace lv::qt
