// The per-handle settings handed to every exchange, and the library-wide
// search options of the same shape.
#pragma once

#include <cstdint>

#include "lvapi/lvapi.h"

namespace lvapi {

struct ExchangeSettings {
  std::int32_t timeout_ms = 1000;  // one reply wait (the window for a search)
  std::int32_t retries = 5;        // sends per request (rounds for a search)
  DSC_PROGRESS_PROC progress = nullptr;
  std::int32_t user = 0;
  std::int32_t upgrade_timeout_ms = 60000;
};

// Defaults of a handle slot: the real lengths, scaled by the time profile.
ExchangeSettings DefaultSlotSettings();
// Defaults of the search options: window and rounds.
ExchangeSettings DefaultSearchOptions();

}  // namespace lvapi
