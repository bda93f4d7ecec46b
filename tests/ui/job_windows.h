// The job-list window without a display: its runner ticked to its end.
#pragma once

#include <deque>
#include <optional>

#include "lvadmin/ui/presenters/device_commands.h"
#include "lvadmin/ui/presenters/job_list_runner.h"

namespace lv::ui::test {

// Ticks a started runner until its window ends, at most `ticks` times: the
// window's result, nothing when it had not ended by then.
inline std::optional<int> TickToEnd(JobListRunner& runner, int ticks = 100) {
  for (int i = 0; i < ticks; ++i) {
    if (std::optional<int> end = runner.Tick()) return end;
  }
  return std::nullopt;
}

// Command dialogs whose job-list windows run their jobs to the end (the
// user presses Cancel after `ticks` ticks without an end, or at once when
// the test says so); the other windows show nothing (IdleCommandDialogs).
class RunningJobWindows : public IdleCommandDialogs {
 public:
  int RunJobList(JobListRunner& runner) override {
    ++job_windows;
    bool cancel = cancel_every_window;
    if (!cancelled_windows.empty()) {
      cancel = cancelled_windows.front();
      cancelled_windows.pop_front();
    }
    if (cancel) return kResultCancelled;
    runner.Start();
    return TickToEnd(runner, ticks).value_or(kResultCancelled);
  }

  int job_windows = 0;
  int ticks = 100;
  bool cancel_every_window = false;
  // Window by window: true cancels the window before its jobs run.
  std::deque<bool> cancelled_windows;
};

}  // namespace lv::ui::test
