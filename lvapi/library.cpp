/*
 * Keeps one process-wide object holding the start-up result, the local address list and the search
 * options, each group behind its own mutex. The address list is read once; the options are handed
 * out by copy.
 */
#include "lvapi/library.h"

#include "lvapi/local_addresses.h"

namespace lvapi {

Library& Library::Instance() {
  // Never destroyed, like the handle table: a caller's thread may still be
  // inside an export while the process ends.
  static Library* library = new Library;
  return *library;
}

Library::Library() : search_options_(DefaultSearchOptions()) {}

bool Library::EnsureStarted() {
  std::lock_guard lock(start_lock_);
  // Failure is remembered as well as success, so a failed start-up is not retried until
  // ResetForTests.
  if (!start_tried_) {
    start_tried_ = true;
    local_addresses_ = ReadLocalAddresses();
    started_ = !local_addresses_.empty();
  }
  return started_;
}

ExchangeSettings Library::SearchOptions() {
  std::lock_guard lock(options_lock_);
  return search_options_;
}

void Library::SetSearchOptions(std::int32_t window_ms, std::int32_t rounds) {
  std::lock_guard lock(options_lock_);
  // A negative value leaves that option unchanged, so a caller can change one option and keep the
  // other.
  if (window_ms >= 0) search_options_.timeout_ms = window_ms;
  if (rounds >= 0) search_options_.retries = rounds;
}

void Library::ResetForTests() {
  {
    std::lock_guard lock(start_lock_);
    start_tried_ = false;
    started_ = false;
    local_addresses_.clear();
  }
  std::lock_guard lock(options_lock_);
  search_options_ = DefaultSearchOptions();
}

}  // namespace lvapi
