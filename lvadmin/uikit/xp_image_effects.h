// The image effects of menu and button images: dimming, greying and the
// shadow under a lifted image. Work on images only (no display needed).
#pragma once

#include <QImage>

#include "lvadmin/uikit/xp_color.h"

namespace lv::uikit {

// Every pixel through NewColor(pixel, level) (in the palette's tone);
// transparency is kept.
QImage DimBitmap(const QImage& image, int level, Tone tone = Tone::kLight);

// Every pixel through GrayColor(pixel, level) (in the palette's tone);
// transparency is kept.
QImage GrayBitmap(const QImage& image, int level, Tone tone = Tone::kLight);

// The shadow of an image: every pixel that differs from the image's
// bottom-left pixel in the shadow colour, every other pixel transparent.
QImage BitmapShadow(const QImage& image, Rgb shadow);

}  // namespace lv::uikit
