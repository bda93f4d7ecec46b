// Combo boxes: a flat frame, the button strip and the drop arrow.
#include <algorithm>

#include "lvadmin/uikit/library_class.h"
#include "lvadmin/uikit/xp_control_painters.h"
#include "lvadmin/uikit/xp_gdi.h"
#include "lvadmin/uikit/xp_strokes.h"

namespace lv::uikit {
namespace {

// The band is a strip of control colour between the text area and the button strip.
constexpr int kBandWidth = 5;
// The arrow's rows lie 10, 11 and 12 pixels below the top of a combo box
// 21 pixels high; a taller one keeps them centred.
constexpr int kDesignHeight = 21;
// Example: a box 25 high gives top = r.top + (25 - 21) / 2 = r.top + 2, so the first arrow row is
// at r.top + 12. A box shorter than 21 uses offset 0.
constexpr int kArrowRow = 10;
constexpr int kArrowFromRight = 10;
constexpr int kArrowFromLeft = 5;

}  // namespace

void PaintCombo(QPainter* p, const PaintContext& ctx, const QStyleOptionComboBox& o, const QWidget* w,
                const ControlPaintState& s, int scroll_bar_extent) {
  const XRect r = ToXRect(o.rect);
  const bool rtl = o.direction == Qt::RightToLeft;
  const Rgb control = ControlColor(w);
  const bool dropped = (o.state & QStyle::State_On) != 0;
  const ComboLook look = ComboColors(s, dropped, TagOf(w), control, ParentColor(w), ctx.system.btn_face, ctx.colors);

  FillRect(p, r, control);
  FrameRect(p, r, look.frame);
  const XRect inner = r.Inset(1);
  // Example: extent 17, hot, left-to-right gives 17 + 1 + 1 = 19; right-to-left it is 20.
  const int width = scroll_bar_extent + 1 + (look.wide_button ? (rtl ? 2 : 1) : 0);
  const XRect button = rtl ? XRect{inner.left, inner.top, inner.left + width, inner.bottom}
                           : XRect{inner.right - width, inner.top, inner.right, inner.bottom};
  FillRect(p, button, look.button);
  // The band sits on the text side of the button strip, which is the left side unless the layout
  // is right-to-left.
  const XRect band = rtl ? XRect{button.right, inner.top, button.right + kBandWidth, inner.bottom}
                         : XRect{button.left - kBandWidth, inner.top, button.left, inner.bottom};
  FillRect(p, band, control);
  const int line_x = rtl ? button.right : button.left - 1;
  // A one-pixel line in the frame colour runs the full outer height at the button strip's inner
  // edge.
  FillRect(p, {line_x, r.top, line_x + 1, r.bottom}, look.frame);

  const int top = r.top + std::max(0, (r.Height() - kDesignHeight) / 2);
  // The arrow is anchored 10 pixels from the right edge, or 5 from the left when right-to-left.
  const int x = rtl ? r.left + kArrowFromLeft : r.right - kArrowFromRight;
  DrawRows(p, ArrowRows(x, top + kArrowRow), look.arrow);
}

}  // namespace lv::uikit
