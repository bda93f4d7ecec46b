/*
 * Makes recoloured copies of an image. Dimming and greying run a colour rule over every pixel of
 * an ARGB32 copy and keep each pixel's alpha. The shadow fills a new transparent image wherever
 * the source differs from its bottom-left pixel.
 */
#include "lvadmin/uikit/xp_image_effects.h"

namespace lv::uikit {
namespace {

template <typename PixelRule>
QImage MapPixels(const QImage& image, PixelRule rule) {
  // After the conversion every scan line holds 32-bit pixels, so it can be read and written as
  // QRgb values in place.
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const QRgb p = line[x];
      const Rgb c = rule(Rgb{static_cast<std::uint8_t>(qRed(p)), static_cast<std::uint8_t>(qGreen(p)),
                             static_cast<std::uint8_t>(qBlue(p))});
      line[x] = qRgba(c.r, c.g, c.b, qAlpha(p));
    }
  }
  return out;
}

}  // namespace

QImage DimBitmap(const QImage& image, int level, Tone tone) {
  return MapPixels(image, [level, tone](Rgb c) { return NewColor(tone, c, level); });
}

QImage GrayBitmap(const QImage& image, int level, Tone tone) {
  return MapPixels(image, [level, tone](Rgb c) { return GrayColor(tone, c, level); });
}

QImage BitmapShadow(const QImage& image, Rgb shadow) {
  const QImage source = image.convertToFormat(QImage::Format_ARGB32);
  QImage out(source.size(), QImage::Format_ARGB32);
  out.fill(Qt::transparent);
  if (source.isNull()) return out;
  // Whole ARGB values are compared, so a pixel with the bottom-left colour but a different alpha
  // still gets ink.
  const QRgb background = source.pixel(0, source.height() - 1);
  const QRgb ink = qRgba(shadow.r, shadow.g, shadow.b, 255);
  for (int y = 0; y < source.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < source.width(); ++x) {
      if (in[x] != background) line[x] = ink;
    }
  }
  return out;
}

}  // namespace lv::uikit
