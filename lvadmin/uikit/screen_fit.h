// Windows fit their screen: no window opens larger than the free area of
// the screen it is on (the desktop's panels left out) or outside it. A
// window that asks for more is cut to the area (down to its minimum size;
// a dialog whose content needs more scrolls it) and moved into it.
#pragma once

#include <QApplication>
#include <QMargins>
#include <QRect>
#include <QWidget>

namespace lv::uikit {

// Where a window whose frame (the window manager's border and title bar
// included) is frame goes inside available: cut to its size, then moved
// just far enough to lie inside. The frame around the client area is
// margins; the client area never goes below minimum.
QRect FitFrameInto(const QRect& frame, const QMargins& margins, const QSize& minimum, const QRect& available);

// Fits one window now.
void FitToScreen(QWidget& window);

// The widest client area the window may have on its screen: the screen's
// free width less the window's frame.
int WidestClientWidth(const QWidget& window);

// Fits every top-level window as it is shown, and again once the window
// manager has put its frame around it. A window the program did not size
// first gets the size its content asks for.
void InstallScreenFit(QApplication& app);

}  // namespace lv::uikit
