/*
 * Paints one tool-bar button from Qt's option. StateOf turns the option's state and features into
 * a ToolButtonState, and ToolBarButtonLook picks the fills and outlines for that state.
 * ToolBarDrawButton then paints the background, the state fill with its outline, the top-menu-item
 * look and the arrow, and only then lays the image and caption on top. DrawArrow draws the
 * drop-down triangle, and ControlBarPaint draws a control-bar band with its grip.
 */
#include "lvadmin/uikit/xp_tool_bar_painter.h"

#include <QToolBar>

#include "lvadmin/uikit/library_class.h"
#include "lvadmin/uikit/txp_menu.h"
#include "lvadmin/uikit/xp_gdi.h"
#include "lvadmin/uikit/xp_menu_painter.h"
#include "lvadmin/uikit/xp_strokes.h"
#include "lvadmin/uikit/xp_system_palette.h"
#include "lvadmin/uikit/xp_text_icon.h"
#include "lvadmin/uikit/xp_tool_button_rule.h"

namespace lv::uikit {
namespace {

constexpr int kImageMargin = 3;  // the image's distance from the left edge in a list tool bar
constexpr int kImageTop = 2;     // and from the top

// Hot needs the button to be enabled, so a disabled button under the mouse gets no hover look. A
// menu button counts as a menu item only when it has no split arrow part.
ToolButtonState StateOf(const QStyleOptionToolButton& o, const QToolBar& bar) {
  ToolButtonState s;
  const bool enabled = (o.state & QStyle::State_Enabled) != 0;
  s.hot = enabled && (o.state & QStyle::State_MouseOver) != 0;
  s.selected = (o.state & QStyle::State_Sunken) != 0;
  s.checked = (o.state & QStyle::State_On) != 0;
  s.dropdown_style = (o.features & QStyleOptionToolButton::MenuButtonPopup) != 0;
  s.has_dropdown_menu = (o.features & QStyleOptionToolButton::HasMenu) != 0;
  s.has_menu_item = s.has_dropdown_menu && !s.dropdown_style;
  // Transparency is read from the bar, not the button, so every button of one bar shares it.
  s.transparent = bar.property(kTransparentProperty).toBool();
  return s;
}

}  // namespace

void ToolBarDrawButton(QPainter* p, const PaintContext& ctx, const QStyleOptionToolButton& o,
                       const QToolBar& bar) {
  const WorkingColors& c = ctx.colors;
  const XRect r = ToXRect(o.rect);
  const Rgb bar_color = ToRgb(bar.palette().color(bar.backgroundRole()));
  const ToolButtonState state = StateOf(o, bar);
  const Rgb hot = ToolButtonHotColor(c, ctx.select_color, ctx.high_color, ctx.look.UseSystemColors());
  const ToolButtonLook look = ToolBarButtonLook(state, c, bar_color, hot, ctx.high_color);

  if (look.background) FillRect(p, r, *look.background);
  if (look.fill) {
    // The fill starts one row below the button's top. A split button's button part is framed 13
    // pixels narrower, and its arrow part is framed from f.right - 14, so with f.right at 40 the
    // arrow frame starts at 26.
    const XRect f = r.Inset(0, 1, 0, 0);
    FillRect(p, f, *look.fill);
    if (look.split_outline) {
      FrameRect(p, f.Inset(0, 0, kDropDownOutlineNarrowing, 0), c.selection_border);
      FrameRect(p, {f.right - kDropDownOutlineNarrowing - 1, f.top, f.right, f.bottom}, c.selection_border);
    } else if (look.outline) {
      FrameRect(p, f, c.selection_border);
    }
  }
  if (look.as_top_menu_item) DrawTopMenuItem(p, ctx, r, bar_color, false);

  const bool enabled = (o.state & QStyle::State_Enabled) != 0;
  const Rgb text_color = ToRgb(o.palette.color(QPalette::ButtonText));
  XRect content = r;
  if (look.arrow) {
    // The triangle sits 9 pixels in from the right edge and one row above the middle: a top of 0
    // and a height of 22 put it at y 10. The content then loses 12 pixels, so the image and
    // caption are centred away from the arrow part.
    DrawArrow(p, r.right - 9, r.top + r.Height() / 2 - 1, enabled ? text_color : c.disabled_text);
    content.right -= kDropDownImageNarrowing;
  }

  const bool list = o.toolButtonStyle == Qt::ToolButtonTextBesideIcon;
  const bool under = o.toolButtonStyle == Qt::ToolButtonTextUnderIcon;
  const bool show_image = o.toolButtonStyle != Qt::ToolButtonTextOnly && !o.icon.isNull();
  const bool show_text = o.toolButtonStyle != Qt::ToolButtonIconOnly && !o.text.isEmpty();
  QRect text_rect = ToQRect(content);
  if (show_image) {
    // The hot button asks the icon for its Active mode, so an icon with a hover variant shows it.
    const QPixmap image = o.icon.pixmap(o.iconSize, state.hot ? QIcon::Active : QIcon::Normal);
    const QSize size = image.deviceIndependentSize().toSize();
    const int x = list ? content.left + kImageMargin : content.left + (content.Width() - size.width()) / 2;
    const int y = under ? content.top + kImageTop : content.top + (content.Height() - size.height()) / 2;
    const QRect area(x, y, size.width(), size.height());
    DrawIcon(p, ctx, image, area, {state.hot, enabled, state.checked, true});
    // QRect::right() is left + width - 1, so the caption starts 4 pixels past the image: an image
    // at x 3 that is 16 wide puts the caption's left edge at 23.
    if (list) text_rect.setLeft(area.right() + 1 + 4);
    if (under) text_rect.setTop(area.bottom() + 1);
  }
  if (show_text) {
    TextFlags flags;
    flags.selected = state.hot;
    flags.enabled = enabled;
    const Qt::Alignment align = list ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter;
    // The default caption's shadows are shades of this colour, so it must be the colour actually
    // under the text: the state fill, else the background, else the bar's own colour.
    DrawTheText(p, ctx, o.text, QString(), text_rect, flags, o.font, text_color, align,
                look.fill.value_or(look.background.value_or(bar_color)));
  }
}

void DrawArrow(QPainter* p, int x, int y, Rgb color) { DrawRows(p, ArrowRows(x, y), color); }

void ControlBarPaint(QPainter* p, const XRect& band, Rgb color, bool high_color, Tone tone) {
  FillRect(p, band, high_color ? NewColor(tone, color, 6) : color);
  for (const GripLine& line : GripLines(band)) {
    // Each grip line is horizontal at its y, and each takes its own shade of the band colour.
    DrawLine(p, {line.x_from, line.y}, {line.x_to, line.y}, GetShadeColor(tone, color, line.shade));
  }
}

}  // namespace lv::uikit
