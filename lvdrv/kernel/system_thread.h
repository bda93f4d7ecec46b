// System threads: started with a routine, waited for by their owner.
#pragma once

#include <functional>
#include <memory>
#include <thread>

namespace lvdrv::kernel {

class SystemThread {
 public:
  SystemThread() = default;
  ~SystemThread() { Join(); }
  SystemThread(const SystemThread&) = delete;
  SystemThread& operator=(const SystemThread&) = delete;

  // False when the thread cannot be made (or the test fail point).
  bool Start(std::function<void()> routine);
  // Waits for the routine to return; a no-op when none runs.
  void Join();
  bool Running() const { return thread_.joinable(); }

 private:
  std::thread thread_;
};

}  // namespace lvdrv::kernel
