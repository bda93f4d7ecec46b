// One QApplication on the offscreen platform with the flat style and a
// pinned palette (button face 212,208,200, highlight 10,36,106, shadow
// 128,128,128), so the expected colours are numbers.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include "lvadmin/uikit/control_sub_class.h"
#include "lvadmin/uikit/flat_style.h"
#include "lvadmin/uikit/txp_menu.h"
#include "lvadmin/uikit/xp_color.h"
#include "tests/support/qt_app.h"

namespace lv::uikit::test {

inline constexpr Rgb kFace{212, 208, 200};
inline constexpr Rgb kHighlight{10, 36, 106};
inline constexpr Rgb kShadow{128, 128, 128};

inline QPalette PinnedPalette() {
  QPalette p = QApplication::style()->standardPalette();
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(g, QPalette::Button, QColor(212, 208, 200));
    p.setColor(g, QPalette::Window, QColor(212, 208, 200));
    p.setColor(g, QPalette::Highlight, QColor(10, 36, 106));
    p.setColor(g, QPalette::Dark, QColor(128, 128, 128));
    p.setColor(g, QPalette::Base, Qt::white);
  }
  for (QPalette::ColorRole r : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
    p.setColor(QPalette::Active, r, Qt::black);
    p.setColor(QPalette::Inactive, r, Qt::black);
    p.setColor(QPalette::Disabled, r, QColor(100, 100, 100));
  }
  return p;
}

inline Rgb PixelAt(const QImage& image, int x, int y) {
  const QRgb p = image.pixel(x, y);
  return {static_cast<std::uint8_t>(qRed(p)), static_cast<std::uint8_t>(qGreen(p)),
          static_cast<std::uint8_t>(qBlue(p))};
}

inline void PrintTo(const Rgb& c, std::ostream* os) {
  *os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}

class FlatLookTest : public lvtest::WithQtApp<> {
 protected:
  static void SetUpTestSuite() {
    WithQtApp::SetUpTestSuite();
    FlatStyle::Install();
    QApplication::setPalette(PinnedPalette());
  }
  void TearDown() override {
    // Whatever a test left posted (a hand-over, deferred deletes) ends here.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TXPMenu::SetEnvironmentProbe({});
  }
  static void Turn() { QCoreApplication::processEvents(); }
};

}  // namespace lv::uikit::test

namespace lv::uikit {
// gtest prints colours as numbers.
inline void PrintTo(const Rgb& c, std::ostream* os) { test::PrintTo(c, os); }
}  // namespace lv::uikit
