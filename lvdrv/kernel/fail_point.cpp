/*
 * Counts down, per fail point, the calls still to pass: each hit on an armed point takes one off,
 * and the hit that finds zero fails and leaves the point at -1, unarmed.
 */
#include "lvdrv/kernel/fail_point.h"

#include <atomic>

namespace lvdrv::kernel {
namespace {
// -1: unarmed; n >= 0: that many calls pass before one fails.
static_assert(static_cast<int>(FailPoint::kCount) == 6);
std::atomic<int> g_points[6] = {-1, -1, -1, -1, -1, -1};
}  // namespace

void ArmFailPoint(FailPoint point, int skip) { g_points[static_cast<int>(point)].store(skip); }

void DisarmAllFailPoints() {
  for (auto& point : g_points) point.store(-1);
}

bool FailPointHit(FailPoint point) {
  auto& counter = g_points[static_cast<int>(point)];
  int value = counter.load();
  while (value >= 0) {
    // A lost race reloads value, so concurrent hits take distinct counts; with skip 2, calls see
    // 2, 1, 0 and only the third fails.
    if (counter.compare_exchange_weak(value, value - 1)) return value == 0;
  }
  return false;
}

}  // namespace lvdrv::kernel
