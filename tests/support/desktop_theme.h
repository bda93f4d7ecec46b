// The platform theme of a GNOME desktop for the running offscreen
// application, while the object lives. A GNOME desktop's Qt programs load
// the GTK 3 theme plugin (QT_QPA_PLATFORMTHEME=gtk3), which is built on
// Qt's own GNOME theme and keeps its key hints (Enter and Return press
// buttons there); the plugin needs a display, this theme does not.
//
//   lvtest::GnomeDesktopTheme gnome;
//   ... key presses are handled as on a GNOME desktop ...
#pragma once

#include <Qt>
#include <QList>

class QPlatformTheme;

namespace lvtest {

class GnomeDesktopTheme {
 public:
  GnomeDesktopTheme();
  ~GnomeDesktopTheme();
  GnomeDesktopTheme(const GnomeDesktopTheme&) = delete;
  GnomeDesktopTheme& operator=(const GnomeDesktopTheme&) = delete;

  // The keys that press a button under the theme in force.
  static QList<Qt::Key> ButtonPressKeys();

 private:
  QPlatformTheme* replaced_;
  QPlatformTheme* gnome_;
};

}  // namespace lvtest
