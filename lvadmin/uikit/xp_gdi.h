// Drawing primitives in the flat look's drawing model (see xp_geometry.h):
// exact pixels, no antialiasing, rectangles whose right and bottom edges lie
// outside, lines without their end point.
#pragma once

#include <QPainter>
#include <QRect>
#include <optional>
#include <vector>

#include "lvadmin/uikit/xp_color.h"
#include "lvadmin/uikit/xp_geometry.h"
#include "lvadmin/uikit/xp_strokes.h"

namespace lv::uikit {

inline XRect ToXRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
inline QRect ToQRect(const XRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

void FillRect(QPainter* p, const XRect& r, Rgb color);
// A one-pixel outline along the inside of r.
void FrameRect(QPainter* p, const XRect& r, Rgb color);
void DrawPixels(QPainter* p, const std::vector<XPoint>& pixels, Rgb color);
void DrawLine(QPainter* p, XPoint from, XPoint to, Rgb color);
void DrawPolyline(QPainter* p, const std::vector<XPoint>& points, Rgb color);
void DrawRows(QPainter* p, const std::vector<XRow>& rows, Rgb color);
// An outline in pen with the inside filled by brush (when given).
void Rectangle(QPainter* p, const XRect& r, Rgb pen, std::optional<Rgb> brush);
// A rectangle with rounded corners (corner: the diameter of the rounding).
void RoundRect(QPainter* p, const XRect& r, int corner, Rgb pen, Rgb brush);
void Ellipse(QPainter* p, const XRect& r, Rgb pen, Rgb brush);
// A three-dimensional frame one pixel wide: top and left in one colour,
// bottom and right in the other.
void Frame3D(QPainter* p, const XRect& r, Rgb top_left, Rgb bottom_right);

}  // namespace lv::uikit
