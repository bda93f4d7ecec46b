// The fixed strokes and sequences of the flat look: the tick of a checked
// menu item, the check mark of a check box, the drop-down arrow, the icon
// strip's gradient and the control-bar grip.
#pragma once

#include <vector>

#include "lvadmin/uikit/xp_geometry.h"

namespace lv::uikit {

// The five strokes of the tick in a checked menu item without an image,
// from the corners of its check rectangle (left L, top T, right R, bottom B).
std::vector<XLine> TickStrokes(const XRect& check);

// The check mark of a check box at (x, y), the box's left and bottom: three
// parallel polylines of a move and two lines each.
std::vector<std::vector<XPoint>> CheckMarkStrokes(int x, int y);

// A horizontal run of pixels.
struct XRow {
  int x = 0;
  int y = 0;
  int length = 0;
  friend bool operator==(const XRow&, const XRow&) = default;
};

// The downward triangle of three rows, 5, 3 and 1 pixels long, at y, y + 1
// and y + 2, starting at x, x + 1 and x + 2.
std::vector<XRow> ArrowRows(int x, int y);

// The lightening percentage of each one-pixel column of a gradient
// `width` pixels wide: it grows by 3 for the columns after the first that
// lie less than icon_width + 5 pixels from the edge, else by 1, from 0,
// never above 96.
std::vector<int> GradientPercents(int width, int icon_width);

// One line of a control-bar grip: pixels x_from .. x_to - 1 on row y, in
// GetShadeColor(bar colour, shade).
struct GripLine {
  int y = 0;
  int x_from = 0;
  int x_to = 0;
  int shade = 0;
  friend bool operator==(const GripLine&, const GripLine&) = default;
};

// The grip of a band: every even row from top + 5 to bottom - 5, from
// left + 3 to left + 6, the shade starting at 30 and growing by 7 per line.
std::vector<GripLine> GripLines(const XRect& band);

}  // namespace lv::uikit

namespace lv::uikit {

// A vertical run of pixels in GetShadeColor(fill, shade): rows y_from to
// y_to - 1 of column x.
struct ShadeColumn {
  int x = 0;
  int y_from = 0;
  int y_to = 0;
  int shade = 0;
  friend bool operator==(const ShadeColumn&, const ShadeColumn&) = default;
};

// The soft shadow right of a selected top-level item on a high-colour
// display: four columns in shades 100, 60, 30 and 10 going outwards,
// starting 6, 5, 3 and 0 pixels below the top, and short corner strokes in
// shades 40, 30 and 10 above the first three. The frame itself ends 4
// pixels before the item's right edge.
std::vector<ShadeColumn> TopItemShadow(const XRect& item);
inline constexpr int kTopItemShadowWidth = 4;

}  // namespace lv::uikit
