// Library settings: search options and the per-handle exchange settings.
#include "lvapi/handle_table.h"
#include "lvapi/library.h"
#include "lvapi/lvapi.h"
#include "lvapi/status.h"

using lvapi::HandleTable;
using lvapi::Slot;

extern "C" {

// No values are checked here, and kResultOk is always returned.
int32_t dsc_SetSearchOpt(int32_t window_ms, int32_t rounds) {
  lvapi::Library::Instance().SetSearchOptions(window_ms, rounds);
  return lvapi::kResultOk;
}

int32_t dsc_LibSetTimeout(int32_t h, int32_t timeout_ms, int32_t retries) {
  bool ok = HandleTable::Instance().Modify(h, [&](Slot& slot) {
    // A negative value leaves that setting as it was, so (-1, 3) changes only the retries.
    if (timeout_ms >= 0) slot.settings.timeout_ms = timeout_ms;
    if (retries >= 0) slot.settings.retries = retries;
  });
  // kResultBadArg comes back when Modify reports failure for the handle.
  return ok ? lvapi::kResultOk : lvapi::kResultBadArg;
}

int32_t dsc_LibSetProc(int32_t h, DSC_PROGRESS_PROC proc, int32_t user) {
  bool ok = HandleTable::Instance().Modify(h, [&](Slot& slot) {
    // The procedure and the user value are always set together in one Modify call.
    slot.settings.progress = proc;
    slot.settings.user = user;
  });
  return ok ? lvapi::kResultOk : lvapi::kResultBadArg;
}

int32_t dsc_LibSetUpgTimeout(int32_t h, int32_t timeout_ms) {
  // The upgrade timeout is stored as given, a negative value included, unlike the checks in
  // dsc_LibSetTimeout.
  bool ok = HandleTable::Instance().Modify(
      h, [&](Slot& slot) { slot.settings.upgrade_timeout_ms = timeout_ms; });
  return ok ? lvapi::kResultOk : lvapi::kResultBadArg;
}

}  // extern "C"
