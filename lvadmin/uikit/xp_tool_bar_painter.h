// Tool-bar buttons as the flat look draws them (ToolBarDrawButton), the
// drop-down arrow (DrawArrow) and the band of a control bar
// (ControlBarPaint).
#pragma once

#include <QPainter>
#include <QStyleOptionToolButton>

#include "lvadmin/uikit/xp_geometry.h"
#include "lvadmin/uikit/xp_paint_context.h"

class QToolBar;

namespace lv::uikit {

void ToolBarDrawButton(QPainter* p, const PaintContext& ctx, const QStyleOptionToolButton& option,
                       const QToolBar& bar);

// The downward triangle at (x, y).
void DrawArrow(QPainter* p, int x, int y, Rgb color);

// A band of a control bar: NewColor(colour, 6) on a high-colour display (the
// colour itself otherwise) and the grip at its left.
void ControlBarPaint(QPainter* p, const XRect& band, Rgb color, bool high_color, Tone tone);

}  // namespace lv::uikit
