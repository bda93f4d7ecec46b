/*
 * Turns lines and polylines into the exact pixel lists the painters fill. It uses an integer
 * error-term walk that never includes a segment's end point.
 */
#include "lvadmin/uikit/xp_geometry.h"

#include <cstdlib>

namespace lv::uikit {

std::vector<XPoint> RasterizeLine(XPoint from, XPoint to) {
  std::vector<XPoint> out;
  const int dx = std::abs(to.x - from.x);
  const int dy = -std::abs(to.y - from.y);
  const int sx = from.x < to.x ? 1 : -1;
  const int sy = from.y < to.y ? 1 : -1;
  int err = dx + dy;
  XPoint p = from;
  // The walk stops on reaching to, so to is never pushed. Each step moves x, y or both by one.
  while (!(p == to)) {
    out.push_back(p);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      p.x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      p.y += sy;
    }
  }
  return out;
}

std::vector<XPoint> RasterizePolyline(const std::vector<XPoint>& points) {
  std::vector<XPoint> out;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const std::vector<XPoint> segment = RasterizeLine(points[i - 1], points[i]);
    out.insert(out.end(), segment.begin(), segment.end());
  }
  return out;
}

}  // namespace lv::uikit
