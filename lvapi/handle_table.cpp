#include "lvapi/handle_table.h"

namespace lvapi {

HandleTable& HandleTable::Instance() {
  // Never destroyed: a caller's thread that is still inside an export when
  // the process ends (a device worker its program gave up waiting for)
  // must not meet a destroyed table or mutex during static destruction.
  static HandleTable* table = new HandleTable;
  return *table;
}

Slot* HandleTable::Find(int handle) {
  if (handle < 0 || handle >= kHandleCount) return nullptr;
  Slot& slot = slots_[static_cast<std::size_t>(handle)];
  return slot.in_use ? &slot : nullptr;
}

int HandleTable::Attach(const _DS_INFO& info) {
  std::lock_guard lock(lock_);
  for (int handle = 0; handle < kHandleCount; ++handle) {
    Slot& slot = slots_[static_cast<std::size_t>(handle)];
    if (slot.in_use) continue;
    // A reused slot must not keep the previous handle's callback and user
    // value: a stale callback could be called with a dangling user value.
    slot = Slot{};
    slot.record = info;
    slot.in_use = true;
    return handle;
  }
  return -1;
}

std::optional<int> HandleTable::Detach(int handle) {
  std::lock_guard lock(lock_);
  Slot* slot = Find(handle);
  if (slot == nullptr) return std::nullopt;
  int session = slot->session_socket;
  *slot = Slot{};
  return session;
}

std::optional<SlotView> HandleTable::View(int handle) {
  std::lock_guard lock(lock_);
  Slot* slot = Find(handle);
  if (slot == nullptr) return std::nullopt;
  return SlotView{slot->record, slot->session_socket, slot->settings};
}

void HandleTable::ResetForTests() {
  std::lock_guard lock(lock_);
  for (Slot& slot : slots_) slot = Slot{};
}

}  // namespace lvapi
