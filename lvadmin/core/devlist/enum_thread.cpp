#include "lvadmin/core/devlist/enum_thread.h"

#include "lvadmin/core/devlist/ds_list.h"

namespace lv::core {
namespace {

// The library's callback takes no user value; each search thread knows its
// own run.
thread_local SearchRun* current_run = nullptr;

}  // namespace

int SearchCallback(_DS_INFO* info) {
  if (current_run == nullptr || current_run->list == nullptr) return 0;
  return current_run->list->HandleSearchResult(*current_run, info);
}

TEnumThread::TEnumThread(std::shared_ptr<SearchRun> run)
    : run_(std::move(run)), thread_([this] { Execute(); }) {}

TEnumThread::~TEnumThread() { Join(); }

void TEnumThread::Join() {
  if (thread_.joinable()) thread_.join();
}

void TEnumThread::Execute() {
  current_run = run_.get();
  // The result is not examined: the list holds what the callback took.
  dsc_EnumSearch(run_->target, SearchCallback);
  current_run = nullptr;
  done_.store(true, std::memory_order_release);
}

}  // namespace lv::core
