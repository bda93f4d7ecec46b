// Panels and group boxes: bevels and frames in shades of their own colour.
#include <QFontMetrics>
#include <QRegion>

#include "lvadmin/uikit/xp_control_painters.h"
#include "lvadmin/uikit/xp_gdi.h"
#include "lvadmin/uikit/xp_system_palette.h"

namespace lv::uikit {
namespace {

constexpr int kCaptionIndent = 9;

}  // namespace

void PaintPanel(QPainter* p, const QRect& rect, const QWidget* w, Bevel bevel, int bevel_width, Tone tone) {
  const std::optional<BevelColors> colors =
      PanelBevelColors(bevel, ToRgb(w->palette().color(w->backgroundRole())), tone);
  if (!colors) return;
  const XRect r = ToXRect(rect);
  for (int i = 0; i < bevel_width; ++i) Frame3D(p, r.Inset(i), colors->top_left, colors->bottom_right);
}

void PaintGroupBox(QPainter* p, const QStyleOptionGroupBox& o, const QWidget* w, const QStyle* base, Tone tone) {
  const Rgb color = ToRgb(w->palette().color(w->backgroundRole()));
  const QFontMetrics fm(w->font());
  const int h = fm.height();
  const XRect r = ToXRect(o.rect);
  const bool three_d = (o.features & QStyleOptionFrame::Flat) == 0;
  const BevelColors frame = GroupBoxFrameColors(three_d, color, tone);
  const bool rtl = o.direction == Qt::RightToLeft;
  int caption_left = rtl ? r.right - kCaptionIndent : r.left + kCaptionIndent;
  QRect box;
  if ((o.subControls & QStyle::SC_GroupBoxCheckBox) != 0) {
    box = base->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxCheckBox, w);
    caption_left = rtl ? box.left() - 4 : box.right() + 1 + 4;
  }
  const int width = o.text.isEmpty() ? 0 : fm.size(Qt::TextShowMnemonic, o.text).width() + 2;
  const QRect caption = rtl ? QRect(caption_left - width, r.top, width, h) : QRect(caption_left, r.top, width, h);

  // The frame is etched: the 3-D frame and, one pixel in, the same frame
  // the other way round, so that each of the four edges has a line in the
  // shadow colour and stays visible on any face colour. Its top lines stop
  // either side of the caption (and the check box), leaving what lies under
  // the group there as it is.
  QRegion frame_area(o.rect);
  if (!caption.isEmpty()) frame_area -= caption;
  if (!box.isNull()) frame_area -= box.adjusted(-2, 0, 2, 0);
  p->save();
  p->setClipRegion(frame_area, Qt::IntersectClip);
  const XRect outer{r.left, r.top + h / 2, r.right, r.bottom};
  Frame3D(p, outer, frame.top_left, frame.bottom_right);
  if (three_d) Frame3D(p, outer.Inset(1), frame.bottom_right, frame.top_left);
  p->restore();

  if (!box.isNull()) {
    QStyleOptionGroupBox check = o;
    check.subControls = QStyle::SC_GroupBoxCheckBox;
    base->drawComplexControl(QStyle::CC_GroupBox, &check, p, w);
  }
  if (o.text.isEmpty()) return;
  p->save();
  p->setClipRect(caption);
  p->setFont(w->font());
  const bool enabled = (o.state & QStyle::State_Enabled) != 0;
  p->setPen(o.palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  p->drawText(caption, Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, o.text);
  p->restore();
}

}  // namespace lv::uikit
