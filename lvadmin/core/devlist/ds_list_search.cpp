// Starting, stopping and collecting a device search.
#include "lvadmin/core/devlist/ds_list.h"
#include "lvadmin/core/devices/model_table.h"

namespace lv::core {

void TDsList::StartSearch(std::uint32_t target) {
  auto run = std::make_shared<SearchRun>();
  run->list = this;
  run->target = target;
  {
    // Raising the token under the lock makes every earlier run stale, so AddFoundDevices ignores
    // its late reports.
    std::lock_guard<std::mutex> guard(found_mutex_);
    found_.clear();
    run->token = ++found_token_;
  }
  if (target == kBroadcastTarget) DropUnmanagedDevices();
  // Only asks the old thread to stop; the new run waits in pending_run_ until SearchFinished
  // launches it after the old thread is done, and another StartSearch meanwhile replaces the
  // waiting run.
  if (search_thread_) search_thread_->Run().stop = true;
  pending_run_ = std::move(run);
  if (!search_thread_) LaunchPending();
}

void TDsList::LaunchPending() {
  search_thread_ = std::make_unique<TEnumThread>(std::move(pending_run_));
  pending_run_.reset();
}

void TDsList::StopSearch() {
  pending_run_.reset();
  if (search_thread_) search_thread_->Run().stop = true;
}

bool TDsList::SearchFinished() {
  if (search_thread_ && search_thread_->Done()) {
    search_thread_->Join();  // the thread has ended; this returns at once
    search_thread_.reset();
  }
  if (!search_thread_ && pending_run_) {
    LaunchPending();
    // Returns false so the caller keeps polling the run that was just launched.
    return false;
  }
  return !search_thread_;
}

void TDsList::ShutdownSearch() {
  pending_run_.reset();
  if (!search_thread_) return;
  search_thread_->Run().stop = true;
  search_thread_->Join();
  search_thread_.reset();
}

int TDsList::HandleSearchResult(const SearchRun& run, const _DS_INFO* info) {
  // Returning 0 ends the library search; a null info marks the end of a round, and the search goes
  // on.
  if (run.stop.load()) return 0;
  if (info == nullptr) return 1;
  // The search ends at 512 results; reports of models that are not in the table are skipped while
  // the search continues.
  if (FoundCount() >= kMaxSearchResults) return 0;
  if (FindModel(info->dev_id, info->dev_type) < 0) return 1;
  AddFoundDevices(run.token, info, 1);
  return 1;
}

}  // namespace lv::core
