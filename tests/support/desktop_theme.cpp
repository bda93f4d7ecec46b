#include "tests/support/desktop_theme.h"

#include <QtGui/private/qgenericunixthemes_p.h>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformtheme.h>

namespace lvtest {

GnomeDesktopTheme::GnomeDesktopTheme()
    : replaced_(QGuiApplicationPrivate::platform_theme),
      gnome_(QGenericUnixTheme::createUnixTheme(QStringLiteral("gnome"))) {
  QGuiApplicationPrivate::platform_theme = gnome_;
}

GnomeDesktopTheme::~GnomeDesktopTheme() {
  QGuiApplicationPrivate::platform_theme = replaced_;
  delete gnome_;
}

QList<Qt::Key> GnomeDesktopTheme::ButtonPressKeys() {
  return QGuiApplicationPrivate::platformTheme()->themeHint(QPlatformTheme::ButtonPressKeys).value<QList<Qt::Key>>();
}

}  // namespace lvtest
