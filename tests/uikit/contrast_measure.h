// Text against its background as rendered: the ratio of an area's
// background (its most frequent colour) to its ink (the pixel that stands
// out most from it), and the two palettes the look must read on.
#pragma once

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QStyle>
#include <map>

#include "lvadmin/uikit/xp_contrast.h"

namespace lv::uikit::test {

// The palette a desktop with Adwaita's dark theme gives Qt (its GTK 3
// platform theme), disabled colours included.
inline QPalette DarkDesktopPalette() {
  QPalette p(QColor(0x32, 0x32, 0x32), QColor(0x32, 0x32, 0x32));
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(g, QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    p.setColor(g, QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    p.setColor(g, QPalette::ButtonText, QColor(0xf0, 0xf0, 0xf0));
    p.setColor(g, QPalette::Base, QColor(0x24, 0x24, 0x24));
    p.setColor(g, QPalette::Light, QColor(0x4b, 0x4b, 0x4b));
    p.setColor(g, QPalette::Dark, QColor(0x21, 0x21, 0x21));
    p.setColor(g, QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
    p.setColor(g, QPalette::HighlightedText, QColor(0xf0, 0xf0, 0xf0));
  }
  for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, r, QColor(0x82, 0x82, 0x82));
  }
  p.setColor(QPalette::Disabled, QPalette::Base, QColor(0x32, 0x32, 0x32));
  p.setColor(QPalette::Disabled, QPalette::Dark, QColor(0xbe, 0xbe, 0xbe));
  p.setColor(QPalette::Disabled, QPalette::Shadow, QColor(0x25, 0x25, 0x25));
  p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x91, 0x91, 0x91));
  return p;
}

// Fusion's own light palette, what lvadmin shows without a desktop theme.
inline QPalette LightPalette() { return QApplication::style()->standardPalette(); }

struct PaletteCase {
  const char* name;
  QPalette (*make)();
};

inline const PaletteCase kPalettes[] = {{"light", &LightPalette}, {"dark", &DarkDesktopPalette}};

struct Measured {
  double ratio = 1;
  Rgb background;
  Rgb ink;
};

inline Rgb RgbOf(QRgb p) {
  return {static_cast<std::uint8_t>(qRed(p)), static_cast<std::uint8_t>(qGreen(p)),
          static_cast<std::uint8_t>(qBlue(p))};
}

inline Measured Contrast(const QImage& image, const QRect& area) {
  std::map<QRgb, int> counts;
  const QRect r = area.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) ++counts[image.pixel(x, y) | 0xff000000u];
  }
  Measured m;
  if (counts.empty()) return m;
  QRgb most = counts.begin()->first;
  for (const auto& [rgb, n] : counts) {
    if (n > counts[most]) most = rgb;
  }
  m.background = RgbOf(most);
  for (const auto& [rgb, n] : counts) {
    const double ratio = ContrastRatio(m.background, RgbOf(rgb));
    if (ratio > m.ratio) {
      m.ratio = ratio;
      m.ink = RgbOf(rgb);
    }
  }
  return m;
}

}  // namespace lv::uikit::test
