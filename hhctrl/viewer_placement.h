// Where the help viewer goes on the screen: beside the window the help is
// asked from, its frame (the window manager's border and title bar)
// always inside the free area of that window's screen.
#pragma once

#include <QRect>

namespace hhctrl {

// Where a viewer whose frame has size opens: beside the window whose frame
// is near (to its right, else to its left; narrower on the roomier side
// when neither has room enough; over it only when no side has a usable
// width), always inside available, the free area of the screen near is on.
QRect PlaceBeside(const QRect& near, const QSize& size, const QRect& available);

// A frame moved just far enough to lie inside available (cut to its size
// first when it is larger).
QRect MovedInside(const QRect& frame, const QRect& available);

}  // namespace hhctrl
