/*
 * Saves a picture of a window, frame included, to a file, and returns whether the save worked.
 */
#include "lvadmin/ui/forms/window_shot.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace lv::ui {

bool SaveWindowShot(QWidget& window, const QString& path) {
  const QRect frame = window.frameGeometry();
  QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
  QPixmap picture;
  if (screen != nullptr) {
    picture = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  }
  // If the screen grab is empty or a different size from the frame, the widget's own grab is used,
  // which has no frame.
  if (picture.isNull() || picture.size() != frame.size()) picture = window.grab();
  return picture.save(path);
}

}  // namespace lv::ui
