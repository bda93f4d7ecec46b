/*
 * Starts and stops a ThreadBlock's worker, keeping its request list open only while a thread may
 * serve it.
 */
#include "lvdrv/thread/thread_block.h"

namespace lvdrv {

bool ThreadCreate(ThreadBlock& block, std::function<void()> routine) {
  block.exit.store(false);
  {
    std::lock_guard lock(block.list_lock);
    block.closed = false;
  }
  if (block.thread.Start(std::move(routine))) return true;
  // The thread never started, so the list is closed and Queue refuses requests that nobody would
  // carry out.
  block.CloseList();
  return false;
}

void ThreadClose(ThreadBlock& block) {
  if (!block.thread.Running()) {
    block.CloseList();
    return;
  }
  block.exit.store(true);
  // The flag is set before the wake so the woken thread sees it.
  block.wake.Release();
  block.thread.Join();
}

}  // namespace lvdrv
