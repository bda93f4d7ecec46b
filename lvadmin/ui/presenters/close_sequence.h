// The order of the main window's close: settings saved, the pending COM
// mapping question, then the core taken down (logs, COM tables, timers,
// workers, devices, lists) and the help object released. A step that fails
// never stops the ones after it, with two exceptions where the close stops
// there and the window stays, edits and all: the user closed the COM
// mapping question without answering it (Esc, its close box), or chose to
// save a changed COM mapping that could not be applied (refused, or not
// stored).
#pragma once

#include <cstddef>
#include <string>

namespace lv::ui {

// The core's part of the close, in the order the sequence calls it. The
// program core implements it; its own fallback shutdown uses it too.
class CoreCloseSteps {
 public:
  virtual ~CoreCloseSteps() = default;
  // No new log entries are accepted from here on.
  virtual void DisableLogs() = 0;
  virtual void ClearLogs() = 0;
  virtual void FreeComTables() = 0;
  // Bounded: returns the workers that missed their bound and still run.
  // Their records are taken out of the device list here and stay attached
  // (such a worker may still be inside a library call on its handle).
  virtual std::size_t ShutdownWorkers() = 0;
  virtual void ClearLogDevice() = 0;
  // Every library handle of the device list detached, every record of it
  // deleted (the records of abandoned workers are no longer in it).
  virtual void DetachAll() = 0;
  virtual void EmptyLists() = 0;
};

struct ComApplyResult {
  bool applied = false;
  std::string reason;  // why not, when not applied
};

// The answer to message 103 "COM port configuration is changed. Save and
// exit?": Yes, No, or the question closed without an answer.
enum class ComCloseChoice { kSave, kDiscard, kStay };

// The main window's part of the close.
class WindowCloseSteps {
 public:
  virtual ~WindowCloseSteps() = default;
  // False when the settings could not be stored (the adapter has said why).
  virtual bool SaveSettings() = 0;
  virtual bool ComMappingChanged() = 0;
  // Message 103 in its built-in wording, Yes and No.
  virtual ComCloseChoice AskSaveComMapping() = 0;
  virtual ComApplyResult ApplyComMapping() = 0;
  virtual void StopTimers() = 0;
  virtual void ReleaseHelp() = 0;
};

// Who closes: the user, who can answer the COM mapping question, or a stop
// signal (a service manager, Ctrl-C, the session's end), which nobody
// answers: the pending COM mapping edits then stay unapplied, as on "No".
enum class CloseQuestions { kAsk, kNone };

struct CloseOutcome {
  bool settings_saved = false;
  bool com_asked = false;
  // The COM mapping was changed and, without the question, left unapplied.
  bool com_left_unapplied = false;
  bool com_save_chosen = false;
  ComApplyResult com_apply;
  // The question was closed without an answer, or the chosen apply did not
  // go through: nothing was taken down and the window must stay open.
  bool window_stays = false;
  std::size_t abandoned_workers = 0;
};

CloseOutcome RunCloseSequence(WindowCloseSteps& window, CoreCloseSteps& core,
                              CloseQuestions questions = CloseQuestions::kAsk);

// The core's part alone, for a core whose window never closed.
std::size_t RunCoreShutdown(CoreCloseSteps& core);

}  // namespace lv::ui
