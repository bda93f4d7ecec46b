// Edits, memos, rich edits and list boxes: a flat one-pixel border.
#include <algorithm>

#include "lvadmin/uikit/xp_control_painters.h"
#include "lvadmin/uikit/xp_gdi.h"

namespace lv::uikit {
namespace {

void Border(QPainter* p, const QRect& rect, const QWidget* w, int frame_width, Rgb border) {
  const XRect r = ToXRect(rect);
  const Rgb own = ControlColor(w);
  // With frame_width 3 the loop paints rings at insets 1 and 2 in the control's own colour, and
  // the ring at inset 0 gets the border colour. A frame_width of 0 or 1 paints only that outer
  // ring.
  for (int i = 1; i < std::max(frame_width, 1); ++i) FrameRect(p, r.Inset(i), own);
  FrameRect(p, r, border);
}

}  // namespace

void PaintEdit(QPainter* p, const PaintContext& ctx, const QRect& rect, const QWidget* w,
               const ControlPaintState& s, bool has_border, int frame_width) {
  // The edit rule is the only one of the three that also receives the control's own colour besides
  // the parent's.
  Border(p, rect, w, frame_width, EditBorderColor(s, has_border, ParentColor(w), ControlColor(w), ctx.colors));
}

void PaintRichEdit(QPainter* p, const PaintContext& ctx, const QRect& rect, const QWidget* w,
                   const ControlPaintState& s, bool has_border, int frame_width) {
  Border(p, rect, w, frame_width, RichEditFrameColor(s, has_border, ParentColor(w), ctx.colors));
}

void PaintListBox(QPainter* p, const PaintContext& ctx, const QRect& rect, const QWidget* w,
                  const ControlPaintState& s, bool has_border, int frame_width) {
  Border(p, rect, w, frame_width, ListBoxFrameColor(s, has_border, ParentColor(w), ctx.colors));
}

}  // namespace lv::uikit
