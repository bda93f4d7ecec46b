// How the main window shares its height between the function views (the
// device list) and the log panel below them: the list gets the space
// first. The log panel keeps the height the user gave it while the list
// has at least its minimum; when the window gets smaller still, the log
// panel gives way down to its own minimum; and when the window grows
// again, the log panel gets its height back before the list grows.
#pragma once

namespace lv::ui {

struct SplitHeights {
  int list = 0;
  int log = 0;
};

// available: the height both share; preferred_log: the log panel's height
// as the user last set it.
SplitHeights SplitListAndLog(int available, int preferred_log, int min_list, int min_log);

}  // namespace lv::ui
