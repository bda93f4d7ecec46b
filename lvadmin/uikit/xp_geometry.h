// Integer geometry of the flat look's drawings, in the drawing model the
// painters follow: a rectangle's right and bottom edges lie outside it, and
// a line leaves out its end point (so a polyline draws each joint once).
#pragma once

#include <vector>

namespace lv::uikit {

struct XPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const XPoint&, const XPoint&) = default;
};

struct XRect {
  int left = 0;
  int top = 0;
  int right = 0;   // first column outside
  int bottom = 0;  // first row outside
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
  // Moves each edge inwards by the given amounts (negative grows).
  XRect Inset(int dl, int dt, int dr, int db) const { return {left + dl, top + dt, right - dr, bottom - db}; }
  XRect Inset(int d) const { return Inset(d, d, d, d); }
  friend bool operator==(const XRect&, const XRect&) = default;
};

struct XLine {
  XPoint from;
  XPoint to;  // not drawn
  friend bool operator==(const XLine&, const XLine&) = default;
};

// The pixels of a line from `from` towards `to`, `to` itself left out
// (Bresenham's walk). A line from a point to itself has no pixels.
std::vector<XPoint> RasterizeLine(XPoint from, XPoint to);

// The pixels of a polyline: each segment without its end point, so only
// the last point of the whole polyline is left out.
std::vector<XPoint> RasterizePolyline(const std::vector<XPoint>& points);

}  // namespace lv::uikit
