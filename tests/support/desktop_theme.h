// Qt's GTK 3 platform theme, the plugin that a GNOME desktop's Qt programs
// load (QT_QPA_PLATFORMTHEME=gtk3), for the running offscreen application
// while the object lives. Under it Enter and Return are keys that press
// buttons, as on GNOME. GTK needs an X display: the first object starts a
// private X server (Xvfb, local connections only) that GTK keeps for the
// rest of the process.
//
//   lvtest::Gtk3DesktopTheme gtk3;
//   ASSERT_TRUE(gtk3.Loaded());
//   ... key presses are handled as on a GNOME desktop ...
#pragma once

#include <Qt>
#include <QList>

class QPlatformTheme;

namespace lvtest {

class Gtk3DesktopTheme {
 public:
  Gtk3DesktopTheme();
  ~Gtk3DesktopTheme();
  Gtk3DesktopTheme(const Gtk3DesktopTheme&) = delete;
  Gtk3DesktopTheme& operator=(const Gtk3DesktopTheme&) = delete;

  // Whether the GTK 3 theme is the one in force now.
  bool Loaded() const;
  // The keys that press a button under the theme in force.
  static QList<Qt::Key> ButtonPressKeys();

 private:
  QPlatformTheme* replaced_;
  QPlatformTheme* gtk3_;
};

}  // namespace lvtest
