// Menus as the flat look draws them: items with the icon strip, the
// selection, check and radio marks, separators and images; the menu bar's
// items as top-level items; the menu's background and, with FlatMenu, its
// flat border.
#pragma once

#include <QPainter>
#include <QStyleOptionMenuItem>

#include "lvadmin/uikit/xp_paint_context.h"
#include "lvadmin/uikit/xp_geometry.h"

namespace lv::uikit {

// The size of an item of a pop-up menu (CT_MenuItem) or of the menu bar
// (CT_MenuBarItem, top_level). A pop-up item also gets the width of a check
// mark, as the system adds it to measured items; the menu lays the shortcut
// column out itself and adds its width, so the shortcut's width in
// menu_font is taken off.
QSize MeasureMenuOption(const PaintContext& ctx, const QStyleOptionMenuItem& option,
                        const QSize& proposed, const QFont& menu_font, bool top_level);

// One item of a pop-up menu (MenueDrawItem).
void DrawMenuItem(QPainter* p, const PaintContext& ctx, const QStyleOptionMenuItem& option,
                  bool right_to_left);

// One item of the menu bar: a top-level item.
void DrawMenuBarItem(QPainter* p, const PaintContext& ctx, const QStyleOptionMenuItem& option,
                     bool right_to_left);

// The menu bar behind its items: painted in the menu-bar colour.
void DrawMenuBarEmptyArea(QPainter* p, const PaintContext& ctx, const QRect& rect);

// A menu's background: the fill colour with the icon strip (or the
// gradient) inside the frame of frame_width pixels.
void DrawMenuBackground(QPainter* p, const PaintContext& ctx, const QRect& menu_rect, int frame_width,
                        bool right_to_left);

// The frame of a selected top-level item.
void DrawTopMenuItem(QPainter* p, const PaintContext& ctx, const XRect& item, Rgb bar_fill,
                     bool right_to_left);

// The mark of a checked item or radio item.
void DrawCheckedItem(QPainter* p, const PaintContext& ctx, bool radio, bool selected, const XRect& check,
                     bool has_image, bool enabled);

// One-pixel columns lightening the icon-strip colour across rect.
void DrawGradient(QPainter* p, const PaintContext& ctx, const XRect& rect, bool right_to_left);

// The flat border of a menu (FlatMenu) over its whole window rectangle.
void DrawWindowBorder(QPainter* p, const PaintContext& ctx, const XRect& window, bool right_to_left);

}  // namespace lv::uikit
