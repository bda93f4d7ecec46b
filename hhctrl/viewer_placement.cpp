#include "hhctrl/viewer_placement.h"

#include <algorithm>

namespace hhctrl {
namespace {

constexpr int kGap = 8;  // between the program's window and the viewer
constexpr int kNarrowest = 360;  // the narrowest viewer put beside a window

}  // namespace

QRect PlaceBeside(const QRect& near, const QSize& size, const QRect& available) {
  QSize s = size.boundedTo(available.size());
  const int right_room = available.right() - near.right() - kGap;
  const int left_room = near.left() - available.left() - kGap;
  int x = 0;
  if (right_room >= s.width()) {
    x = near.right() + 1 + kGap;
  } else if (left_room >= s.width()) {
    x = near.left() - kGap - s.width();
  } else if (std::max(right_room, left_room) >= kNarrowest) {
    // Narrower, beside it on the roomier side.
    s.setWidth(std::max(right_room, left_room));
    x = right_room >= left_room ? near.right() + 1 + kGap : available.left();
  } else {
    x = available.right() + 1 - s.width();  // over it, at the screen's edge
  }
  return MovedInside(QRect(QPoint(x, near.top()), s), available);
}

QRect MovedInside(const QRect& frame, const QRect& available) {
  const QSize s = frame.size().boundedTo(available.size());
  const int x = std::clamp(frame.left(), available.left(), available.right() + 1 - s.width());
  const int y = std::clamp(frame.top(), available.top(), available.bottom() + 1 - s.height());
  return QRect(QPoint(x, y), s);
}

}  // namespace hhctrl
