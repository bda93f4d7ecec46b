// The table of 512 device handles. One lock guards attach, detach and every
// slot check; an export copies what it needs out of the slot under the lock
// and runs its exchange without it (one call per handle at a time is the
// caller's rule).
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>

#include "lvapi/exchange_settings.h"
#include "lvapi/lvapi.h"

namespace lvapi {

inline constexpr int kHandleCount = 512;

struct Slot {
  bool in_use = false;
  _DS_INFO record{};
  int session_socket = -1;
  char session_password[17] = {};
  std::uint32_t challenge = 0;
  ExchangeSettings settings = DefaultSlotSettings();
};

// What an export takes out of a checked slot.
struct SlotView {
  _DS_INFO record;
  int session_socket;
  ExchangeSettings settings;
};

class HandleTable {
 public:
  static HandleTable& Instance();

  // Lowest free slot, reset to its defaults, holding a copy of info.
  // Returns the handle, or -1 when every slot is in use.
  int Attach(const _DS_INFO& info);
  // Frees the slot and hands back its session socket (-1 when none) so that
  // the caller can close it; nullopt for a bad or unused handle.
  std::optional<int> Detach(int handle);

  // A copy of an attached slot; nullopt for a bad or unused handle.
  std::optional<SlotView> View(int handle);

  // Changes an attached slot; false for a bad or unused handle.
  template <typename Change>
  bool Modify(int handle, Change&& change) {
    std::lock_guard lock(lock_);
    Slot* slot = Find(handle);
    if (slot == nullptr) return false;
    change(*slot);
    return true;
  }

  // Every slot free with its defaults (tests).
  void ResetForTests();

 private:
  Slot* Find(int handle);

  std::mutex lock_;
  std::array<Slot, kHandleCount> slots_{};
};

}  // namespace lvapi
