/*
 * Runs one routine on its own std::thread. Start refuses while an earlier thread is still
 * joinable, even one that has finished, until it is joined.
 */
#include "lvdrv/kernel/system_thread.h"

#include <system_error>

#include "lvdrv/kernel/fail_point.h"

namespace lvdrv::kernel {

bool SystemThread::Start(std::function<void()> routine) {
  if (thread_.joinable() || FailPointHit(FailPoint::kCreateThread)) return false;
  try {
    thread_ = std::thread(std::move(routine));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void SystemThread::Join() {
  // Skips the join when called on the thread itself, which std::thread::join would reject.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

}  // namespace lvdrv::kernel
