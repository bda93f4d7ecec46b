// Handles: attach, detach, and the device record of a handle.
#include "lvapi/device_info.h"
#include "lvapi/handle_table.h"
#include "lvapi/library.h"
#include "lvapi/lvapi.h"
#include "lvapi/session_close.h"
#include "lvapi/status.h"

using lvapi::HandleTable;
using lvapi::Slot;

extern "C" {

int32_t dsc_Attach(const _DS_INFO* info, int32_t* handle) {
  if (info == nullptr || handle == nullptr) return lvapi::kResultBadArg;
  int attached = HandleTable::Instance().Attach(*info);
  if (attached < 0) {
    *handle = -2;
    return lvapi::kResultNoFreeSlot;
  }
  *handle = attached;
  return lvapi::kResultOk;
}

int32_t dsc_Detach(int32_t h) {
  auto view = HandleTable::Instance().View(h);
  if (!view) return lvapi::kResultBadArg;
  auto session = HandleTable::Instance().Detach(h);
  if (!session) return lvapi::kResultBadArg;
  lvapi::CloseSessionSocket(*session, view->record);
  return lvapi::kResultOk;
}

int32_t dsc_GetDSINFO(int32_t h, _DS_INFO* info) {
  if (info == nullptr) return lvapi::kResultBadArg;
  auto view = HandleTable::Instance().View(h);
  if (!view) return lvapi::kResultBadArg;
  if (!lvapi::Library::Instance().EnsureStarted()) return lvapi::kResultSocket;
  // The request goes to the caller's record; the slot takes it only when
  // the device confirmed it, so a failure leaves the slot as it was.
  _DS_INFO updated = *info;
  int status = lvapi::QueryDeviceInfo(&updated, view->settings);
  if (status == lvapi::kOk) {
    *info = updated;
    HandleTable::Instance().Modify(h, [&](Slot& slot) { slot.record = updated; });
  }
  return lvapi::MapStatus(status);
}

int32_t dsc_UpdateDSINFO(int32_t h, const _DS_INFO* info) {
  if (info == nullptr) return lvapi::kResultBadArg;
  int32_t result = lvapi::kResultBadArg;
  HandleTable::Instance().Modify(h, [&](Slot& slot) {
    if (slot.session_socket >= 0) {
      result = lvapi::kResultFailed;
      return;
    }
    slot.record = *info;
    result = lvapi::kResultOk;
  });
  return result;
}

}  // extern "C"
