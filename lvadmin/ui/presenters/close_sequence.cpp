#include "lvadmin/ui/presenters/close_sequence.h"

#include <functional>

namespace lv::ui {
namespace {

// stop_timers runs after the COM tables are freed and before the workers
// are stopped, so no timer queues work for a worker that is going away.
std::size_t ShutdownCore(CoreCloseSteps& core, const std::function<void()>& stop_timers) {
  core.DisableLogs();
  core.ClearLogs();
  core.FreeComTables();
  stop_timers();
  const std::size_t abandoned = core.ShutdownWorkers();
  core.ClearLogDevice();
  // A worker that missed its bound keeps its own record and handle (they
  // were taken out of the list); every other device is detached.
  core.DetachAll();
  core.EmptyLists();
  return abandoned;
}

}  // namespace

CloseOutcome RunCloseSequence(WindowCloseSteps& window, CoreCloseSteps& core,
                              CloseQuestions questions) {
  CloseOutcome outcome;
  outcome.settings_saved = window.SaveSettings();
  if (window.ComMappingChanged()) {
    if (questions == CloseQuestions::kAsk) {
      outcome.com_asked = true;
      const ComCloseChoice choice = window.AskSaveComMapping();
      // Closing the question cancels the close: the edits stay.
      if (choice == ComCloseChoice::kStay) {
        outcome.window_stays = true;
        return outcome;
      }
      outcome.com_save_chosen = choice == ComCloseChoice::kSave;
      if (outcome.com_save_chosen) {
        outcome.com_apply = window.ApplyComMapping();
        // Ending now would lose the edits the user asked to keep.
        if (!outcome.com_apply.applied) {
          outcome.window_stays = true;
          return outcome;
        }
      }
    } else {
      outcome.com_left_unapplied = true;
    }
  }
  outcome.abandoned_workers = ShutdownCore(core, [&window] { window.StopTimers(); });
  window.ReleaseHelp();
  return outcome;
}

std::size_t RunCoreShutdown(CoreCloseSteps& core) {
  return ShutdownCore(core, [] {});
}

}  // namespace lv::ui
