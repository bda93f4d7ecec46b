/*
 * Draws menu and control captions and icons in the flat look. DrawTheText picks the text colour
 * from the state flags and the working colours, makes enabled text readable on the given
 * background, and then draws the shadow copies for a default item, the caption and the shortcut.
 * DrawIcon centres the image in its area and draws it grayed and dimmed when disabled, lifted with
 * a shadow when selected, dimmed when idle on a high-colour display, or as it is.
 */
#include "lvadmin/uikit/xp_text_icon.h"

#include "lvadmin/uikit/txp_menu.h"
#include "lvadmin/uikit/xp_contrast.h"
#include "lvadmin/uikit/xp_image_effects.h"
#include "lvadmin/uikit/xp_system_palette.h"

namespace lv::uikit {
namespace {

constexpr int kShortcutMargin = 10;

void DrawText(QPainter* p, const QRect& rect, int flags, const QString& text, Rgb color) {
  p->setPen(ToQColor(color));
  p->drawText(rect, flags, text);
}

}  // namespace

void DrawTheText(QPainter* p, const PaintContext& ctx, const QString& text, const QString& shortcut,
                 const QRect& rect, const TextFlags& flags, const QFont& font, Rgb font_color,
                 Qt::Alignment alignment, Rgb background) {
  // Later rules win: selection colour, then disabled colour, then the top-level rule. The
  // top-level rule applies only to a selected, enabled menu-bar item with system colours on.
  Rgb color = font_color;
  if (flags.selected) color = ctx.colors.selection_text;
  if (!flags.enabled) color = ctx.colors.disabled_text;
  if (flags.selected && flags.top_level && flags.enabled && ctx.look.UseSystemColors()) {
    color = TopMenuFontColor(ctx.colors.icon_strip, font_color);
  }
  // Enabled text always reads on what it is drawn on, whatever the palette
  // and the colour settings combine to.
  if (flags.enabled) color = ReadableOn(background, color);
  p->save();
  p->setFont(font);
  // The caption shows mnemonics, so "&File" underlines the F; the shortcut below is drawn without
  // that flag.
  const int text_flags = static_cast<int>(alignment) | Qt::TextShowMnemonic | Qt::TextSingleLine;
  // The four copies are shades of the background, offset right and down, and are drawn before the
  // caption so that the caption lies over them.
  if (flags.is_default && flags.enabled) {
    struct Shadow {
      int dx;
      int dy;
      int shade;
    };
    for (const Shadow& s : {Shadow{1, 0, 30}, Shadow{1, 2, 30}, Shadow{0, 1, 40}, Shadow{1, 1, 60}}) {
      DrawText(p, rect.translated(s.dx, s.dy), text_flags, text, GetShadeColor(ctx.colors.tone, background, s.shade));
    }
  }
  DrawText(p, rect, text_flags, text, color);
  if (!shortcut.isEmpty()) {
    // The shortcut is drawn in the same rectangle as the caption, aligned to the far side and 10
    // pixels in from it, with a trailing space.
    const QString shown = shortcut + " ";
    const QRect area = flags.right_to_left ? rect.adjusted(kShortcutMargin, 0, 0, 0)
                                           : rect.adjusted(0, 0, -kShortcutMargin, 0);
    const int side = flags.right_to_left ? Qt::AlignLeft : Qt::AlignRight;
    DrawText(p, area, side | Qt::AlignVCenter | Qt::TextSingleLine, shown, color);
  }
  p->restore();
}

void DrawIcon(QPainter* p, const PaintContext& ctx, const QPixmap& image, const QRect& area,
              const IconFlags& flags) {
  if (image.isNull()) return;
  const QImage source = image.toImage();
  const int w = source.width();
  const int h = source.height();
  // The offsets are clamped at 0, so an image larger than the area starts at its top-left corner
  // instead of spilling up or left.
  const QPoint at(area.left() + std::max(0, (area.width() - w) / 2),
                  area.top() + std::max(0, (area.height() - h) / 2));
  if (!flags.enabled) {
    // A disabled icon is grayed at the look's gray level and then dimmed by 40, whatever the other
    // flags say.
    p->drawImage(at, DimBitmap(GrayBitmap(source, ctx.look.GrayLevel(), ctx.colors.tone), 40, ctx.colors.tone));
    return;
  }
  if (flags.selected && !flags.checked) {
    // Lifted: the shadow lies 2 pixels right of and below the image, which
    // moves up and left.
    const Rgb base = flags.tool_button && ctx.high_color && !ctx.look.UseSystemColors()
                         ? NewColor(ctx.colors.tone, ctx.select_color, 68)
                         : ctx.colors.selection_fill;
    p->drawImage(at + QPoint(1, 1), BitmapShadow(source, GetShadeColor(ctx.colors.tone, base, 50)));
    p->drawImage(at - QPoint(1, 1), source);
    return;
  }
  // A selected and checked icon, or any icon on a display that is not high-colour, falls through
  // to the plain drawing.
  if (!flags.selected && ctx.high_color) {
    p->drawImage(at, DimBitmap(source, ctx.look.DimLevel(), ctx.colors.tone));
    return;
  }
  p->drawImage(at, source);
}

}  // namespace lv::uikit
