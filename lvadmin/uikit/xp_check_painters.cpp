// Check boxes and radio buttons: a flat box or circle and the mark.
#include <algorithm>

#include "lvadmin/uikit/xp_control_painters.h"
#include "lvadmin/uikit/xp_gdi.h"
#include "lvadmin/uikit/xp_strokes.h"

namespace lv::uikit {
namespace {

// The square of the indicator, centred in it.
XRect Square(const QRect& indicator) {
  // Example: a 20 x 14 indicator gives side 14, left offset (20 - 14) / 2 = 3, and top offset 0.
  const int side = std::min(indicator.width(), indicator.height());
  const int left = indicator.left() + (indicator.width() - side) / 2;
  const int top = indicator.top() + (indicator.height() - side) / 2;
  return {left, top, left + side, top + side};
}

}  // namespace

void DrawCheckMark(QPainter* p, int x, int y, Rgb color) {
  // Each stroke from CheckMarkStrokes, anchored at (x, y), is drawn as its own polyline in the one
  // colour.
  for (const std::vector<XPoint>& stroke : CheckMarkStrokes(x, y)) DrawPolyline(p, stroke, color);
}

void PaintCheckBox(QPainter* p, const PaintContext& ctx, const QRect& indicator, const QWidget* w,
                   const ControlPaintState& s, CheckState check) {
  const CheckLook look =
      CheckBoxColors(s, check, ctx.system.window, ctx.system.btn_shadow, ctx.system.highlight, ctx.colors);
  const XRect area = Square(indicator);
  // The square is filled with the control's colour before the box is drawn one pixel inside it.
  FillRect(p, area, ControlColor(w));
  const XRect box = area.Inset(1);
  Rectangle(p, box, look.box_pen, look.box_fill);
  // The mark is anchored at the box's left and bottom coordinates.
  if (look.mark) DrawCheckMark(p, box.left, box.bottom, look.mark_color);
}

void PaintRadio(QPainter* p, const PaintContext& ctx, const QRect& indicator, const QWidget* w,
                const ControlPaintState& s, bool checked) {
  const CheckLook look =
      RadioColors(s, checked, ctx.system.window, ctx.system.btn_shadow, ctx.system.highlight, ctx.colors);
  const XRect area = Square(indicator);
  FillRect(p, area, ControlColor(w));
  const XRect circle = area.Inset(1);
  Ellipse(p, circle, look.box_pen, look.box_fill);
  // The dot is the circle inset by 3 more pixels, outlined and filled in the mark colour.
  if (look.mark) Ellipse(p, circle.Inset(3), look.mark_color, look.mark_color);
}

}  // namespace lv::uikit
