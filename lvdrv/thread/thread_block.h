// The block of one worker thread: an exit flag, a wake and a done
// semaphore, the thread and its request list.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "lvdrv/kernel/irp.h"
#include "lvdrv/kernel/sync.h"
#include "lvdrv/kernel/system_thread.h"

namespace lvdrv {

struct ThreadRequest {
  int code = 0;
  kernel::IrpPtr irp;  // the request packet behind it, when there is one
};

struct ThreadBlock {
  std::atomic<bool> exit{false};
  kernel::Semaphore wake;
  kernel::Semaphore done;
  kernel::SystemThread thread;
  void* context = nullptr;
  std::mutex list_lock;
  std::deque<ThreadRequest> list;
  bool closed = false;  // the thread has ended and takes no more requests

  // False when the thread has ended: nobody would carry the request out.
  bool Queue(ThreadRequest request) {
    {
      std::lock_guard lock(list_lock);
      if (closed) return false;
      list.push_back(std::move(request));
    }
    wake.Release();
    return true;
  }
  // Called by the thread as it ends: later requests are refused and the
  // queued ones are handed back.
  std::deque<ThreadRequest> CloseList() {
    std::lock_guard lock(list_lock);
    closed = true;
    return std::move(list);
  }
  std::optional<ThreadRequest> Next() {
    std::lock_guard lock(list_lock);
    if (list.empty()) return std::nullopt;
    ThreadRequest request = std::move(list.front());
    list.pop_front();
    return request;
  }
};

// Starts the thread on `routine`; false when it cannot be made.
bool ThreadCreate(ThreadBlock& block, std::function<void()> routine);
// Sets the exit flag, wakes the thread and waits for it to end.
void ThreadClose(ThreadBlock& block);

}  // namespace lvdrv
