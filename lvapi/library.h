// Library-wide state: the start-up that runs once on first use, the local
// address list and the search options with the search lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "lvapi/exchange_settings.h"

namespace lvapi {

class Library {
 public:
  static Library& Instance();

  // Runs the start-up on the first call; false when it failed (the exports
  // that need it then give -3).
  bool EnsureStarted();

  // Valid only after EnsureStarted() returned true.
  const std::vector<std::uint32_t>& LocalAddresses() const { return local_addresses_; }

  ExchangeSettings SearchOptions();
  void SetSearchOptions(std::int32_t window_ms, std::int32_t rounds);

  // Held for the whole of one search: searches wait for each other.
  std::mutex& SearchLock() { return search_lock_; }

  // Forgets the start-up and the search options, so that the next use
  // starts again (tests change LV_LOCAL_ADDRS between cases).
  void ResetForTests();

 private:
  Library();

  std::mutex start_lock_;
  bool start_tried_ = false;
  bool started_ = false;
  std::vector<std::uint32_t> local_addresses_;

  std::mutex options_lock_;
  ExchangeSettings search_options_;

  std::mutex search_lock_;
};

}  // namespace lvapi
