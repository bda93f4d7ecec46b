// Dimming, greying and the shadow of an image, pixel by pixel.
#include <gtest/gtest.h>

#include <QImage>

#include "lvadmin/uikit/xp_image_effects.h"

namespace lv::uikit {
namespace {

// Only (1,0) holds the ink. The bottom-left pixel (0,1) keeps the background colour, which the
// shadow test uses as its reference.
QImage TwoPixels(QRgb background, QRgb ink) {
  QImage image(2, 2, QImage::Format_ARGB32);
  image.fill(background);
  image.setPixel(1, 0, ink);
  return image;
}

TEST(ImageEffectsTest, DimLightensEveryPixelAndKeepsTransparency) {
  const QImage dimmed = DimBitmap(TwoPixels(qRgba(0, 0, 0, 0), qRgba(10, 36, 106, 255)), 68);
  EXPECT_EQ(dimmed.pixel(1, 0), qRgba(177, 185, 207, 255));
  EXPECT_EQ(qAlpha(dimmed.pixel(0, 0)), 0);
}

// (30+60+90)/3 = 60, plus the level 10, gives 70. White averages to 255, and 255 + 10 comes out as
// 240, so the cap lies below 255.
TEST(ImageEffectsTest, GreyAveragesAddsTheLevelAndCaps) {
  const QImage grey = GrayBitmap(TwoPixels(qRgba(255, 255, 255, 255), qRgba(30, 60, 90, 255)), 10);
  EXPECT_EQ(grey.pixel(1, 0), qRgba(70, 70, 70, 255));
  EXPECT_EQ(grey.pixel(0, 0), qRgba(240, 240, 240, 255));
}

// The bottom-left pixel is magenta, so every magenta pixel becomes fully transparent. The one
// pixel that differs is painted in the shadow colour.
TEST(ImageEffectsTest, TheShadowCoversWhatDiffersFromTheBottomLeftPixel) {
  const QImage shadow = BitmapShadow(TwoPixels(qRgba(255, 0, 255, 255), qRgba(1, 2, 3, 255)), {90, 90, 90});
  EXPECT_EQ(shadow.pixel(1, 0), qRgba(90, 90, 90, 255));
  EXPECT_EQ(qAlpha(shadow.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(shadow.pixel(1, 1)), 0);
}

}  // namespace
}  // namespace lv::uikit
