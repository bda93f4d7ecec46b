// Buttons, bit buttons and flat speed buttons: a rounded face, a 3-D hint
// along two edges, the glyph and the caption.
#include <QFontMetrics>
#include <QIcon>
#include <algorithm>

#include "lvadmin/uikit/library_class.h"
#include "lvadmin/uikit/xp_control_painters.h"
#include "lvadmin/uikit/xp_gdi.h"
#include "lvadmin/uikit/xp_system_palette.h"
#include "lvadmin/uikit/xp_text_icon.h"

namespace lv::uikit {
namespace {

// Corner radius shared by the face and the default button's inner edge.
constexpr int kCorner = 4;
constexpr int kGlyphSpacing = 4;
constexpr int kLeftCaptionMargin = 4;

// The parent colour is filled first so the area outside the rounded corners shows the parent
// rather than stale pixels.
void DrawFace(QPainter* p, const XRect& r, const ButtonLook& look, Rgb parent, Rgb face) {
  FillRect(p, r, parent);
  RoundRect(p, r, kCorner, look.pen, face);
  // hint_lines is false for disabled buttons, so they get no 3-D hint.
  if (!look.hint_lines) return;
  const int l = r.left;
  const int t = r.top;
  const int rt = r.right;
  const int b = r.bottom;
  // Pressed: the hint runs up the left edge and along the top, with the top-left corner cut by one
  // pixel.
  if (look.pressed) {
    DrawPolyline(p, {{l, b - 2}, {l, t + 1}, {l + 1, t}, {rt - 1, t}}, look.hint);
  } else {
    // Released: the hint runs down one column in from the right and along one row up from the
    // bottom.
    DrawPolyline(p, {{rt - 1, t + 1}, {rt - 1, b - 2}, {rt - 2, b - 1}, {l, b - 1}}, look.hint);
  }
}

struct Content {
  QPixmap glyph;
  bool glyph_enabled = true;
  QString text;
};

// The glyph followed by the caption, centred (or from the left edge), the
// caption through DrawTheText with the enabled state.
void DrawContent(QPainter* p, const PaintContext& ctx, const XRect& r, const QWidget* w,
                 const ControlPaintState& s, const ButtonLook& look, const Content& content, Rgb face) {
  const QFontMetrics fm(w->font());
  const QSize text = content.text.isEmpty() ? QSize() : fm.size(Qt::TextShowMnemonic, content.text);
  const QSize glyph = content.glyph.isNull() ? QSize() : content.glyph.deviceIndependentSize().toSize();
  // The spacing is only used when both a glyph and a caption exist.
  const int spacing = !text.isEmpty() && !glyph.isEmpty() ? kGlyphSpacing : 0;
  const int total = glyph.width() + spacing + text.width();
  // Example: glyph 16, spacing 4 and text 40 give total 60; in a rect 100 wide x0 is left + 20.
  // With left_caption set, x0 is left + 4 whatever the width.
  const int x0 = look.left_caption ? r.left + kLeftCaptionMargin : r.left + (r.Width() - total) / 2;
  if (!glyph.isEmpty()) {
    const QRect area(x0, r.top + (r.Height() - glyph.height()) / 2, glyph.width(), glyph.height());
    // The glyph is drawn hot only while the button is not pressed.
    DrawIcon(p, ctx, content.glyph, area, {s.hot && !look.pressed, content.glyph_enabled, false, false});
  }
  if (text.isEmpty()) return;
  // The text rect is one pixel wider than the measured text and spans the full height, so
  // AlignVCenter centres it.
  const QRect text_rect(x0 + glyph.width() + spacing, r.top, text.width() + 1, r.Height());
  TextFlags flags;
  flags.enabled = s.enabled;
  flags.right_to_left = w->layoutDirection() == Qt::RightToLeft;
  // The face colour is passed as the text's background.
  DrawTheText(p, ctx, content.text, QString(), text_rect, flags, w->font(),
              ToRgb(w->palette().color(QPalette::ButtonText)), Qt::AlignLeft | Qt::AlignVCenter, face);
}

}  // namespace

void PaintButton(QPainter* p, const PaintContext& ctx, const QStyleOptionButton& o, const QWidget* w,
                 const ControlPaintState& s, ButtonClass kind) {
  const XRect r = ToXRect(o.rect);
  const Rgb parent = ParentColor(w);
  const ButtonLook look =
      ButtonColors(s, kind, TagOf(w), parent, ctx.system.btn_face, ctx.system.btn_shadow, ctx.colors);
  DrawFace(p, r, look, parent, look.face);
  if ((o.features & QStyleOptionButton::DefaultButton) != 0) {
    // The default button gets a second rounded edge one pixel in, in a colour forced to stand off
    // the face.
    RoundRect(p, r.Inset(1), kCorner, DefaultButtonEdge(look), look.face);
  }
  Content content;
  content.text = o.text;
  if (!o.icon.isNull()) content.glyph = o.icon.pixmap(o.iconSize);
  content.glyph_enabled = s.enabled;
  DrawContent(p, ctx, r, w, s, look, content, look.face);
}

void PaintSpeedButton(QPainter* p, const PaintContext& ctx, const QStyleOptionToolButton& o,
                      const QWidget* w, const ControlPaintState& s) {
  const XRect r = ToXRect(o.rect);
  const Rgb parent = ParentColor(w);
  const ButtonLook look = ButtonColors(s, ButtonClass::kSpeedButton, TagOf(w), parent, ctx.system.btn_face,
                                       ctx.system.btn_shadow, ctx.colors);
  const bool down = (o.state & QStyle::State_On) != 0;
  // SpeedButtonDownFill returns nothing when the button is up, so the face falls back to
  // look.face.
  const Rgb face = SpeedButtonDownFill(down, s.hot, ctx.bits_per_pixel, look.face, ctx.colors).value_or(look.face);
  DrawFace(p, r, look, parent, face);

  Content content;
  if (o.toolButtonStyle != Qt::ToolButtonIconOnly) content.text = o.text;
  if (o.toolButtonStyle != Qt::ToolButtonTextOnly && !o.icon.isNull()) {
    // A missing or zero glyph-count property counts as one glyph.
    const int glyphs = std::max(1, w->property(kNumGlyphsProperty).toInt());
    const int number = GlyphNumber(s.enabled, look.pressed, down, glyphs);
    // Glyph 2 is the icon's disabled image, 3 its active image, 4 its On state.
    const QIcon::Mode mode = number == 2 ? QIcon::Disabled : number == 3 ? QIcon::Active : QIcon::Normal;
    const QIcon::State state = number == 4 ? QIcon::On : QIcon::Off;
    content.glyph = o.icon.pixmap(o.iconSize, mode, state);
    // A glyph drawn for the disabled state is shown as it is.
    content.glyph_enabled = s.enabled || number == 2;
  }
  DrawContent(p, ctx, r, w, s, look, content, face);
}

}  // namespace lv::uikit
