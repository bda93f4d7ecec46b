/*
 * Paints pop-up menu items, menu-bar items, menu backgrounds and the flat menu border, and
 * measures items for the style. Measuring wraps the look's font in a TextMeasure so
 * MeasureMenuItem can size the caption, shortcut and image; the result is then corrected for the
 * check-mark width and the shortcut column. An item is painted in layers, each over the last: the
 * background (gradient, or fill plus icon strip), the selection, the check mark, the icon, then
 * either the separator line or the text and submenu arrow. All colours come from ctx.colors,
 * ctx.system and the TXPMenu switches, and an item's text is split at its first tab into caption
 * and shortcut.
 */
#include "lvadmin/uikit/xp_menu_painter.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>

#include "lvadmin/uikit/txp_menu.h"
#include "lvadmin/uikit/xp_gdi.h"
#include "lvadmin/uikit/xp_menu_measure.h"
#include "lvadmin/uikit/xp_strokes.h"
#include "lvadmin/uikit/xp_text_icon.h"

namespace lv::uikit {
namespace {

// Adapts QFontMetrics to TextMeasure, so MeasureMenuItem measures in the look's font rather than
// the menu's; Height ignores the text and gives the font's line height.
class FontMeasure : public TextMeasure {
 public:
  explicit FontMeasure(const QFont& font) : metrics_(font) {}
  int Width(std::string_view text) const override {
    // The view is converted with its explicit length, so it need not end in a null character.
    return metrics_.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  }
  int Height(std::string_view) const override { return metrics_.height(); }

 private:
  QFontMetrics metrics_;
};

// The width of a menu check mark, which the windowing system the look was
// designed on adds to every item a program measures; without it captions
// and shortcuts would touch the menu's right edge.
constexpr int kSystemCheckMarkWidth = 13;

// Measuring and drawing both ask for this size, so the measured image extent matches the pixmap
// DrawMenuItem requests.
int MenuIconSize() { return QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize); }

// Caption is the text before the first tab, or all of it without a tab; Shortcut is everything
// after the first tab, or empty. For "Open\tCtrl+O" they give "Open" and "Ctrl+O".
QString Caption(const QStyleOptionMenuItem& o) { return o.text.section(QLatin1Char('\t'), 0, 0); }
QString Shortcut(const QStyleOptionMenuItem& o) { return o.text.section(QLatin1Char('\t'), 1); }

// A small triangle pointing into the submenu.
void DrawSubmenuArrow(QPainter* p, const XRect& item, bool right_to_left, Rgb color) {
  // Three one-pixel columns whose heights (bottom minus top) are 5, 3 and 1 around the item's
  // middle row. Left to right they sit at right - 10, - 9 and - 8, so the tip points right; right
  // to left they sit at left + 8, 7 and 6, so the tip points left.
  const int cy = item.top + item.Height() / 2;
  for (int i = 0; i < 3; ++i) {
    const int x = right_to_left ? item.left + 8 - i : item.right - 10 + i;
    FillRect(p, {x, cy - 2 + i, x + 1, cy + 3 - i}, color);
  }
}

}  // namespace

QSize MeasureMenuOption(const PaintContext& ctx, const QStyleOptionMenuItem& o, const QSize& proposed,
                        const QFont& menu_font, bool top_level) {
  // A separator is measured with the caption "-" and no shortcut, whatever its text holds.
  const bool separator = o.menuItemType == QStyleOptionMenuItem::Separator;
  const QString shortcut = separator ? QString() : Shortcut(o);
  MenuItemMeasure item;
  item.caption = separator ? std::string("-") : Caption(o).toStdString();
  item.shortcut = shortcut.toStdString();
  const int icon = MenuIconSize();
  // The image extent depends only on whether the item has an icon, the small-icon size and the
  // look's icon-strip width.
  item.image = GetImageExtent(!o.icon.isNull(), icon, icon, ctx.look.IconWidth(), false);
  item.proposed_width = proposed.width();
  item.proposed_height = proposed.height();
  const MenuItemSize size = MeasureMenuItem(item, FontMeasure(ctx.look.Font()));
  // Example: a measured width of 120 becomes 133 for a pop-up item. A shortcut 40 pixels wide in
  // menu_font brings it to 93, and a proposed width of 100 then wins in the next line. Menu-bar
  // items get no check-mark width.
  int width = size.width + (top_level ? 0 : kSystemCheckMarkWidth);
  if (!shortcut.isEmpty()) width -= QFontMetrics(menu_font).horizontalAdvance(shortcut);
  // The width never falls below what Qt proposed; the height is taken from the measurement alone.
  return QSize(std::max(width, proposed.width()), size.height);
}

void DrawMenuItem(QPainter* p, const PaintContext& ctx, const QStyleOptionMenuItem& o, bool rtl) {
  const TXPMenu& look = ctx.look;
  const WorkingColors& c = ctx.colors;
  const XRect r = ToXRect(o.rect);
  const bool separator = o.menuItemType == QStyleOptionMenuItem::Separator;
  const bool enabled = (o.state & QStyle::State_Enabled) != 0;
  const bool selected = (o.state & QStyle::State_Selected) != 0 && !separator;
  const bool checked = o.checkType != QStyleOptionMenuItem::NotCheckable && o.checked;
  const bool has_image = !o.icon.isNull() && !separator;
  const int icon = MenuIconSize();
  const QPixmap image = has_image ? o.icon.pixmap(QSize(icon, icon)) : QPixmap();
  // Every later rectangle (icon area, check rectangle, text area) comes from this one layout, so
  // the strip, mark, icon and text stay aligned with the background.
  const MenuItemLayout layout = LayoutMenuItem(r, look.IconWidth(), has_image, image.width(), false, rtl);

  // The gradient replaces both the fill and the icon strip, and it runs 2 pixels past the item's
  // right edge.
  if (ctx.high_color && look.Gradient()) {
    DrawGradient(p, ctx, {r.left, r.top, r.right + 2, r.bottom}, rtl);
  } else {
    FillRect(p, r, c.fill);
    FillRect(p, layout.icon_area, c.icon_strip);
  }
  // under_text follows whatever the caption will lie on, because DrawTheText adjusts enabled text
  // to stay readable against it.
  Rgb under_text = c.fill;
  // Only enabled, non-separator items show the selection. A selected disabled item keeps the plain
  // background. The selection leaves one pixel at the top and bottom, and with FlatMenu one more
  // on the right.
  if (selected && look.DrawSelect() && enabled) {
    const XRect sel = r.Inset(0, 1, look.FlatMenu() ? 1 : 0, 1);
    FillRect(p, sel, c.selection_fill);
    FrameRect(p, sel, c.selection_border);
    under_text = c.selection_fill;
  }
  // The mark is painted before the icon, so where the two overlap the icon lies on top.
  if (checked) {
    DrawCheckedItem(p, ctx, o.checkType == QStyleOptionMenuItem::Exclusive, selected, layout.check_rect,
                    has_image, enabled);
  }
  if (has_image) DrawIcon(p, ctx, image, ToQRect(layout.icon_area), {selected, enabled, checked, false});
  // A separator ends here with no text or arrow: a one-pixel line at SeparatorRow across the text
  // area. It stops 7 pixels short on the icon-strip side.
  if (separator) {
    const int y = SeparatorRow(r);
    const XRect& t = layout.text_area;
    FillRect(p, rtl ? XRect{t.left, y, t.right - 7, y + 1} : XRect{t.left + 7, y, t.right, y + 1}, c.separator);
    return;
  }
  // The text starts 3 pixels in from its leading side; the trailing side is left to DrawTheText's
  // shortcut margin.
  const XRect text = layout.text_area.Inset(rtl ? 0 : 3, 0, rtl ? 3 : 0, 0);
  TextFlags flags;
  flags.selected = selected;
  flags.enabled = enabled;
  // A default item gets the shadowed text that DrawTheText paints for is_default.
  flags.is_default = o.menuItemType == QStyleOptionMenuItem::DefaultItem;
  flags.right_to_left = rtl;
  const Qt::Alignment side = rtl ? Qt::AlignRight : Qt::AlignLeft;
  DrawTheText(p, ctx, Caption(o), Shortcut(o), ToQRect(text), flags, look.Font(), ctx.font_color,
              side | Qt::AlignVCenter, under_text);
  if (o.menuItemType == QStyleOptionMenuItem::SubMenu) {
    // Disabled submenu arrows take the disabled text colour, like their captions.
    DrawSubmenuArrow(p, r, rtl, enabled ? ctx.font_color : c.disabled_text);
  }
}

// A menu-bar item: the bar colour, then a frame while its menu is open, or the selection while it
// is only under the mouse, then the caption. Menu-bar items get no shortcut or image.
void DrawMenuBarItem(QPainter* p, const PaintContext& ctx, const QStyleOptionMenuItem& o, bool rtl) {
  const TXPMenu& look = ctx.look;
  const WorkingColors& c = ctx.colors;
  const XRect r = ToXRect(o.rect);
  const bool enabled = (o.state & QStyle::State_Enabled) != 0;
  const bool open = (o.state & QStyle::State_Sunken) != 0;
  const bool hot = (o.state & QStyle::State_Selected) != 0 && !open;
  // The bar uses its own colour only when DrawMenuBar is set; otherwise it uses the system button
  // face, matching DrawMenuBarEmptyArea.
  const Rgb bar = look.DrawMenuBar() ? c.menu_bar : ctx.system.btn_face;
  FillRect(p, r, bar);
  Rgb under_text = bar;
  if (look.DrawSelect() && open) {
    // While the item is open, under_text stays the bar colour, since DrawTopMenuItem paints its
    // frame and shadow without changing the fill under the text.
    DrawTopMenuItem(p, ctx, r, bar, rtl);
  } else if (look.DrawSelect() && hot && enabled) {
    // Under the mouse: the selection fill and a frame 7 pixels narrower.
    const XRect sel = rtl ? r.Inset(7, 1, 0, 1) : r.Inset(0, 1, 7, 1);
    FillRect(p, sel, c.selection_fill);
    FrameRect(p, sel, c.selection_border);
    under_text = c.selection_fill;
  }
  const MenuItemLayout layout = LayoutMenuItem(r, look.IconWidth(), false, 0, true, rtl);
  const XRect text = layout.text_area.Inset(rtl ? 0 : 3, 0, rtl ? 3 : 0, 0);
  TextFlags flags;
  // Only an open item counts as selected for the text colour; an item that is merely hot keeps the
  // normal font colour.
  flags.selected = open;
  flags.enabled = enabled;
  flags.top_level = true;
  flags.right_to_left = rtl;
  const Qt::Alignment side = rtl ? Qt::AlignRight : Qt::AlignLeft;
  DrawTheText(p, ctx, Caption(o), QString(), ToQRect(text), flags, look.Font(), ctx.font_color,
              side | Qt::AlignVCenter, under_text);
}

void DrawMenuBarEmptyArea(QPainter* p, const PaintContext& ctx, const QRect& rect) {
  FillRect(p, ToXRect(rect), ctx.look.DrawMenuBar() ? ctx.colors.menu_bar : ctx.system.btn_face);
}

void DrawMenuBackground(QPainter* p, const PaintContext& ctx, const QRect& menu_rect, int frame_width,
                        bool rtl) {
  const XRect r = ToXRect(menu_rect);
  // The frame band keeps the plain fill; the gradient or the icon strip goes only inside it.
  const XRect inner = r.Inset(frame_width);
  if (ctx.high_color && ctx.look.Gradient()) {
    FillRect(p, r, ctx.colors.fill);
    DrawGradient(p, ctx, inner, rtl);
    return;
  }
  FillRect(p, r, ctx.colors.fill);
  // Without the gradient, the icon strip is IconWidth pixels wide on the leading side: left, or
  // right when right to left.
  const int w = ctx.look.IconWidth();
  FillRect(p, rtl ? XRect{inner.right - w, inner.top, inner.right, inner.bottom}
                  : XRect{inner.left, inner.top, inner.left + w, inner.bottom},
           ctx.colors.icon_strip);
}

void DrawTopMenuItem(QPainter* p, const PaintContext& ctx, const XRect& item, Rgb bar_fill, bool rtl) {
  // Draws the left, top and right one-pixel lines of f and leaves the bottom edge open.
  const auto three_sides = [&](const XRect& f, Rgb color) {
    FillRect(p, {f.left, f.top, f.left + 1, f.bottom}, color);
    FillRect(p, {f.left, f.top, f.right, f.top + 1}, color);
    FillRect(p, {f.right - 1, f.top, f.right, f.bottom}, color);
  };
  // Only on a high-colour display and left to right does the item get the soft shadow: the frame
  // ends kTopItemShadowWidth pixels early and the shadow columns fill those pixels. Right-to-left
  // items and low-colour displays take the plain branch.
  if (ctx.high_color && !rtl) {
    three_sides({item.left, item.top, item.right - kTopItemShadowWidth, item.bottom}, ctx.colors.selection_border);
    for (const ShadeColumn& column : TopItemShadow(item)) {
      FillRect(p, {column.x, column.y_from, column.x + 1, column.y_to}, GetShadeColor(ctx.colors.tone, bar_fill, column.shade));
    }
    return;
  }
  // The plain branch fills the item in the icon-strip colour, inset one pixel except at the
  // bottom, and frames it in shade 70 of the bar.
  FillRect(p, item.Inset(1, 1, 1, 0), ctx.colors.icon_strip);
  three_sides(item, GetShadeColor(ctx.colors.tone, bar_fill, 70));
}

void DrawCheckedItem(QPainter* p, const PaintContext& ctx, bool radio, bool selected, const XRect& check,
                     bool has_image, bool enabled) {
  const WorkingColors& c = ctx.colors;
  // Only a check box without an image is a plain check; a radio item, or any item with an image,
  // takes the selection border as its pen.
  const bool plain_check = !radio && !has_image;
  const Rgb pen = !enabled ? c.disabled_text : plain_check ? c.check_frame : c.selection_border;
  const Rgb brush = selected ? c.checked_selected : c.checked;
  if (radio) {
    // Radio items with an image get a rounded rectangle (corner 6) and those without get an
    // ellipse. Neither gets a tick.
    if (has_image) {
      RoundRect(p, check, 6, pen, brush);
    } else {
      Ellipse(p, check, pen, brush);
    }
    return;
  }
  Rectangle(p, check, pen, brush);
  // With an image, the mark is only the framed box; the icon drawn afterwards fills it, so no tick
  // is drawn.
  if (has_image) return;
  const Rgb tick = enabled ? Ink(c.tone, kBlack) : c.disabled_text;
  for (const XLine& stroke : TickStrokes(check)) DrawLine(p, stroke.from, stroke.to, tick);
}

void DrawGradient(QPainter* p, const PaintContext& ctx, const XRect& rect, bool rtl) {
  // Example: a width of 3 with an icon width of 20 gives percents 1, 4 and 7, one per column.
  const std::vector<int> percents = GradientPercents(rect.Width(), ctx.look.IconWidth());
  for (std::size_t i = 0; i < percents.size(); ++i) {
    // Right to left, column 0 is the rightmost, so the icon-strip end of the gradient stays on the
    // leading side.
    const int x = rtl ? rect.right - 1 - static_cast<int>(i) : rect.left + static_cast<int>(i);
    FillRect(p, {x, rect.top, x + 1, rect.bottom}, NewColor(ctx.colors.tone, ctx.colors.icon_strip, percents[i]));
  }
}

// The frame takes the window minus a 2-pixel band on the right and bottom. That band is then
// painted as the shadow, with button-face corners at the bottom left and top right, so the shadow
// looks offset. Between frame and content, the top two rows are refilled, and the strip side gets
// the icon-strip colour.
void DrawWindowBorder(QPainter* p, const PaintContext& ctx, const XRect& window, bool rtl) {
  const WorkingColors& c = ctx.colors;
  const int iw = ctx.look.IconWidth();
  const bool gradient = ctx.look.Gradient();
  int l = window.left;
  int t = window.top;
  int r = window.right - 2;
  int b = window.bottom - 2;
  FrameRect(p, {l, t, r, b}, c.frame_shadow);
  if (!rtl) {
    if (gradient) {
      DrawGradient(p, ctx, {l + 1, t + 1, r - 3, t + 3}, false);
    } else {
      FillRect(p, {l + 1, t + 1, r - 1, t + 3}, c.fill);
      DrawLine(p, {l + 1, t + 2}, {l + 3 + iw, t + 2}, c.icon_strip);
    }
    FillRect(p, {l + 1, t + 2, l + 3, b - 1}, c.icon_strip);
  } else {
    FillRect(p, {l + 1, t + 1, r - 2, t + 3}, c.fill);
    DrawLine(p, {l + 2, t + 2}, {l + 2, b - 2}, c.fill);
    DrawLine(p, {r - 2, t + 2}, {r - 2, b - 2}, c.icon_strip);
    DrawLine(p, {r - 2, t + 2}, {r - 1 - iw, t + 2}, c.icon_strip);
  }
  // From here r and b again mean the full window edges, for the shadow band.
  r = window.right;
  b = window.bottom;
  FillRect(p, {l + 2, b - 2, r, b}, c.frame_shadow2);
  FillRect(p, {r - 2, t + 2, r, b}, c.frame_shadow2);
  FillRect(p, {l, b - 2, l + 2, b}, ctx.system.btn_face);
  FillRect(p, {r - 2, t, r, t + 2}, ctx.system.btn_face);
}

}  // namespace lv::uikit
