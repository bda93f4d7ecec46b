#include "tests/support/desktop_theme.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLibraryInfo>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformtheme.h>
#include <QtGui/qpa/qplatformthemefactory_p.h>
#include <cstdlib>
#include <string>

namespace lvtest {
namespace {

// A private X server: Xvfb picks a free display and writes its number to
// the pipe once it takes connections; no TCP. Ended at the process's exit,
// or when the process dies.
class PrivateDisplay {
 public:
  PrivateDisplay() {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // Ends with the test, however the test ends.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      close(ready[0]);
      const std::string fd = std::to_string(ready[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    std::string number;
    char c = 0;
    while (pid_ > 0 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~PrivateDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;
  const std::string& Name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// GTK is initialised once a process, on the private display, and the theme
// made then serves every later object (it is never freed: GTK stays).
QPlatformTheme* Gtk3Theme() {
  static PrivateDisplay display;
  static QPlatformTheme* const theme = []() -> QPlatformTheme* {
    // Without a display GTK would end the process.
    if (display.Name().empty()) return nullptr;
    setenv("DISPLAY", display.Name().c_str(), 1);
    return QPlatformThemeFactory::create(QStringLiteral("gtk3"),
                                         QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platformthemes");
  }();
  return theme;
}

}  // namespace

Gtk3DesktopTheme::Gtk3DesktopTheme() : replaced_(QGuiApplicationPrivate::platform_theme), gtk3_(Gtk3Theme()) {
  if (gtk3_ != nullptr) QGuiApplicationPrivate::platform_theme = gtk3_;
}

Gtk3DesktopTheme::~Gtk3DesktopTheme() { QGuiApplicationPrivate::platform_theme = replaced_; }

bool Gtk3DesktopTheme::Loaded() const {
  return gtk3_ != nullptr && QGuiApplicationPrivate::platform_theme == gtk3_;
}

QList<Qt::Key> Gtk3DesktopTheme::ButtonPressKeys() {
  return QGuiApplicationPrivate::platformTheme()->themeHint(QPlatformTheme::ButtonPressKeys).value<QList<Qt::Key>>();
}

}  // namespace lvtest
