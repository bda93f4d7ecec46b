// Panels and group boxes: bevels and frames in shades of their own colour.
#include <QFontMetrics>

#include "lvadmin/uikit/xp_control_painters.h"
#include "lvadmin/uikit/xp_gdi.h"
#include "lvadmin/uikit/xp_system_palette.h"

namespace lv::uikit {
namespace {

constexpr int kCaptionIndent = 9;

}  // namespace

void PaintPanel(QPainter* p, const QRect& rect, const QWidget* w, Bevel bevel, int bevel_width) {
  const std::optional<BevelColors> colors = PanelBevelColors(bevel, ToRgb(w->palette().color(w->backgroundRole())));
  if (!colors) return;
  const XRect r = ToXRect(rect);
  for (int i = 0; i < bevel_width; ++i) Frame3D(p, r.Inset(i), colors->top_left, colors->bottom_right);
}

void PaintGroupBox(QPainter* p, const QStyleOptionGroupBox& o, const QWidget* w, const QStyle* base) {
  const Rgb color = ToRgb(w->palette().color(w->backgroundRole()));
  const QFontMetrics fm(w->font());
  const int h = fm.height();
  const XRect r = ToXRect(o.rect);
  const bool three_d = (o.features & QStyleOptionFrame::Flat) == 0;
  const BevelColors frame = GroupBoxFrameColors(three_d, color);
  Frame3D(p, {r.left, r.top + h / 2, r.right, r.bottom}, frame.top_left, frame.bottom_right);

  const bool rtl = o.direction == Qt::RightToLeft;
  int caption_left = rtl ? r.right - kCaptionIndent : r.left + kCaptionIndent;
  if ((o.subControls & QStyle::SC_GroupBoxCheckBox) != 0) {
    const QRect box = base->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxCheckBox, w);
    FillRect(p, ToXRect(box.adjusted(-2, 0, 2, 0)), color);
    QStyleOptionGroupBox check = o;
    check.subControls = QStyle::SC_GroupBoxCheckBox;
    base->drawComplexControl(QStyle::CC_GroupBox, &check, p, w);
    caption_left = rtl ? box.left() - 4 : box.right() + 1 + 4;
  }
  if (o.text.isEmpty()) return;
  const int width = fm.size(Qt::TextShowMnemonic, o.text).width() + 2;
  const QRect caption = rtl ? QRect(caption_left - width, r.top, width, h) : QRect(caption_left, r.top, width, h);
  FillRect(p, ToXRect(caption), color);
  p->save();
  p->setClipRect(caption);
  p->setFont(w->font());
  const bool enabled = (o.state & QStyle::State_Enabled) != 0;
  p->setPen(o.palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  p->drawText(caption, Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, o.text);
  p->restore();
}

}  // namespace lv::uikit
