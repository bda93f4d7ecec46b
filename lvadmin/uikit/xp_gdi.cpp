/*
 * Draws fills, frames, lines, pixel runs and shapes on a QPainter in whole pixels, where a
 * rectangle's right and bottom edges lie outside it. Frames, lines and row runs are built from
 * one-pixel-wide fillRect calls, so pen width and smoothing never touch them. Only the rounded
 * rectangle and the ellipse use QPainter's shape drawing. Each of those runs inside a saved
 * painter state with antialiasing off, and that state is restored when the call returns.
 */
#include "lvadmin/uikit/xp_gdi.h"

#include "lvadmin/uikit/xp_system_palette.h"

namespace lv::uikit {
namespace {

// Saves the painter and sets exact, unsmoothed drawing.
class ExactPainting {
 public:
  explicit ExactPainting(QPainter* p) : p_(p) {
    p_->save();
    p_->setRenderHint(QPainter::Antialiasing, false);
  }
  ~ExactPainting() { p_->restore(); }
  ExactPainting(const ExactPainting&) = delete;
  ExactPainting& operator=(const ExactPainting&) = delete;

 private:
  QPainter* p_;
};

}  // namespace

void FillRect(QPainter* p, const XRect& r, Rgb color) {
  if (r.Empty()) return;
  p->fillRect(ToQRect(r), ToQColor(color));
}

void FrameRect(QPainter* p, const XRect& r, Rgb color) {
  if (r.Empty()) return;
  FillRect(p, {r.left, r.top, r.right, r.top + 1}, color);
  FillRect(p, {r.left, r.bottom - 1, r.right, r.bottom}, color);
  FillRect(p, {r.left, r.top, r.left + 1, r.bottom}, color);
  FillRect(p, {r.right - 1, r.top, r.right, r.bottom}, color);
}

void DrawPixels(QPainter* p, const std::vector<XPoint>& pixels, Rgb color) {
  const QColor c = ToQColor(color);
  for (const XPoint& px : pixels) p->fillRect(QRect(px.x, px.y, 1, 1), c);
}

void DrawLine(QPainter* p, XPoint from, XPoint to, Rgb color) { DrawPixels(p, RasterizeLine(from, to), color); }

void DrawPolyline(QPainter* p, const std::vector<XPoint>& points, Rgb color) {
  DrawPixels(p, RasterizePolyline(points), color);
}

void DrawRows(QPainter* p, const std::vector<XRow>& rows, Rgb color) {
  for (const XRow& row : rows) FillRect(p, {row.x, row.y, row.x + row.length, row.y + 1}, color);
}

void Rectangle(QPainter* p, const XRect& r, Rgb pen, std::optional<Rgb> brush) {
  if (r.Empty()) return;
  if (brush) FillRect(p, r.Inset(1), *brush);
  FrameRect(p, r, pen);
}

void RoundRect(QPainter* p, const XRect& r, int corner, Rgb pen, Rgb brush) {
  if (r.Empty()) return;
  ExactPainting exact(p);
  p->setPen(QPen(ToQColor(pen), 1));
  p->setBrush(ToQColor(brush));
  const qreal radius = corner / 2.0;
  // With a one-pixel pen QPainter outlines one pixel past a QRect's width, so the size is cut by
  // one to keep the outline inside r. For example, an XRect from 0 to 10 is drawn through column
  // 9.
  p->drawRoundedRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1), radius, radius);
}

void Ellipse(QPainter* p, const XRect& r, Rgb pen, Rgb brush) {
  if (r.Empty()) return;
  ExactPainting exact(p);
  p->setPen(QPen(ToQColor(pen), 1));
  p->setBrush(ToQColor(brush));
  p->drawEllipse(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
}

void Frame3D(QPainter* p, const XRect& r, Rgb top_left, Rgb bottom_right) {
  if (r.Empty()) return;
  // The top and left strokes stop one pixel short, so the top-right and bottom-left corner pixels
  // take the bottom_right colour.
  FillRect(p, {r.left, r.top, r.right - 1, r.top + 1}, top_left);
  FillRect(p, {r.left, r.top, r.left + 1, r.bottom - 1}, top_left);
  FillRect(p, {r.left, r.bottom - 1, r.right, r.bottom}, bottom_right);
  FillRect(p, {r.right - 1, r.top, r.right, r.bottom}, bottom_right);
}

}  // namespace lv::uikit
