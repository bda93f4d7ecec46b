// A picture of a top-level window as the screen shows it: the screen's
// pixels under the window's frame, so a window manager's title bar and
// border are in it. Where the screen cannot be read (the offscreen
// platform), the window's own rendering instead.
#pragma once

#include <QString>
#include <QWidget>

namespace lv::ui {

bool SaveWindowShot(QWidget& window, const QString& path);

}  // namespace lv::ui
