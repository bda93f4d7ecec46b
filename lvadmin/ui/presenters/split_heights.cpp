/*
 * Shares a height between the list and the log panel. Negative inputs count as zero, and the log
 * takes its preferred height, kept within the room both minimums leave.
 */
#include "lvadmin/ui/presenters/split_heights.h"

#include <algorithm>

namespace lv::ui {

SplitHeights SplitListAndLog(int available, int preferred_log, int min_list, int min_log) {
  available = std::max(available, 0);
  min_list = std::max(min_list, 0);
  min_log = std::max(min_log, 0);
  SplitHeights out;
  if (available < min_list + min_log) {
    // Too small for both minimums: both shrink in proportion.
    const int both = min_list + min_log;
    // Example: available 90 with minimums 100 and 50 gives log 90*50/150 = 30 and list 60; with
    // both minimums zero each gets half and the list takes any odd unit.
    out.log = both > 0 ? available * min_log / both : available / 2;
    out.list = available - out.log;
    return out;
  }
  // Here available is at least min_list + min_log, so the upper bound never falls below min_log,
  // as std::clamp requires.
  out.log = std::clamp(preferred_log, min_log, available - min_list);
  out.list = available - out.log;
  return out;
}

}  // namespace lv::ui
