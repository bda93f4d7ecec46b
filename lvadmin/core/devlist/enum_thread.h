// The search thread: one library search, reported through the search
// callback into the device list.
//
// Every search has its own SearchRun with a token; the device list takes
// results only from the run whose token is current, so a stopped search
// that is still winding down can never feed a later one.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "lvapi/lvapi.h"

namespace lv::core {

class TDsList;

struct SearchRun {
  TDsList* list = nullptr;
  std::uint64_t token = 0;
  std::uint32_t target = 0;
  std::atomic<bool> stop{false};
};

// The library's search callback: hands each device to the run of the
// calling search thread.
int SearchCallback(_DS_INFO* info);

class TEnumThread {
 public:
  // Starts the thread at once.
  explicit TEnumThread(std::shared_ptr<SearchRun> run);
  ~TEnumThread();  // joins
  TEnumThread(const TEnumThread&) = delete;
  TEnumThread& operator=(const TEnumThread&) = delete;

  bool Done() const { return done_.load(std::memory_order_acquire); }
  void Join();
  SearchRun& Run() const { return *run_; }

 private:
  void Execute();

  std::shared_ptr<SearchRun> run_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace lv::core
