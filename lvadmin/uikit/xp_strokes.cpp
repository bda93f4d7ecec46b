/*
 * Computes the look's fixed shapes as plain data (lines, rows, percentages and shaded columns)
 * from a rectangle or a point, without painting. The painters turn each element into one FillRect
 * or DrawLine, so every coordinate here is final.
 */
#include "lvadmin/uikit/xp_strokes.h"

#include <algorithm>

namespace lv::uikit {

std::vector<XLine> TickStrokes(const XRect& c) {
  const int l = c.left;
  const int t = c.top;
  const int r = c.right;
  const int b = c.bottom;
  // The first three strokes form the short leg of the tick and the last two form the long leg
  // rising to the right. For a check rectangle {0,0,14,14}, the first runs from (1,5) to (4,12).
  return {{{l + 1, t + 5}, {l + 4, b - 2}},
          {{l + 2, t + 5}, {l + 4, b - 3}},
          {{l + 2, t + 4}, {l + 5, b - 3}},
          {{l + 4, b - 3}, {r + 2, t - 1}},
          {{l + 4, b - 2}, {r - 2, t + 3}}};
}

std::vector<std::vector<XPoint>> CheckMarkStrokes(int x, int y) {
  std::vector<std::vector<XPoint>> out;
  for (int k = 0; k < 3; ++k) {
    // Each copy lies one pixel higher than the last, which thickens the mark to three pixels.
    out.push_back({{x + 2, y - 5 - k}, {x + 4, y - 3 - k}, {x + 9, y - 8 - k}});
  }
  return out;
}

std::vector<XRow> ArrowRows(int x, int y) { return {{x, y, 5}, {x + 1, y + 1, 3}, {x + 2, y + 2, 1}}; }

std::vector<int> GradientPercents(int width, int icon_width) {
  std::vector<int> out;
  int p = 0;
  for (int column = 0; column < width; ++column) {
    // Example: with icon_width 20, column 0 gives 1 and columns 1 to 24 add 3 each, reaching 73.
    // After that each column adds 1, so the cap of 96 is reached at column 47.
    p += (column > 0 && column < icon_width + 5) ? 3 : 1;
    p = std::min(p, 96);
    out.push_back(p);
  }
  return out;
}

std::vector<GripLine> GripLines(const XRect& band) {
  std::vector<GripLine> out;
  int shade = 30;
  for (int y = band.top + 5; y <= band.bottom - 5; ++y) {
    // Parity is taken on the absolute row, so which rows get lines depends on band.top. The shade
    // grows only for lines actually kept.
    if (y % 2 != 0) continue;
    out.push_back({y, band.left + 3, band.left + 6, shade});
    shade += 7;
  }
  return out;
}

}  // namespace lv::uikit

namespace lv::uikit {

std::vector<ShadeColumn> TopItemShadow(const XRect& item) {
  const int r = item.right;
  const int t = item.top;
  const int b = item.bottom;
  // The first four entries are the full-height columns and the last three are the corner strokes
  // above them; all are relative to the item's right edge and top.
  return {{r - 4, t + 6, b, 100}, {r - 3, t + 5, b, 60}, {r - 2, t + 3, b, 30}, {r - 1, t, b, 10},
          {r - 4, t + 4, t + 6, 40}, {r - 3, t + 3, t + 5, 30}, {r - 2, t + 1, t + 3, 10}};
}

}  // namespace lv::uikit
