// Tdsthread, the worker of one device record: runs the device's jobs one
// after another, keeps its alive state and reports changes to the event
// log and failures (with "/d") to the message log.
//
// An idle worker sleeps on a condition variable: a handed-over job wakes
// it at once, and hundreds of idle workers cost no CPU.
//
// Locking: the worker's lock guards its request list and the done, result
// and cancel of its jobs, and the record's cancel byte between jobs. It is
// never held across a library call or the wait after a restart.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "lvadmin/core/jobs/cmd_obj.h"
#include "lvadmin/core/jobs/operation_runner.h"

namespace lv::core {

class Tdsthread : public RecordWorker {
 public:
  Tdsthread(DevicePos pos, std::shared_ptr<const WorkerEnv> env);
  ~Tdsthread() override;  // tells the thread to stop and waits for it
  Tdsthread(const Tdsthread&) = delete;
  Tdsthread& operator=(const Tdsthread&) = delete;

  void PostRequest(const JobPtr& job);
  // Stops the running library call (through the progress callback) and
  // marks every job of the request list cancelled.
  void CancelAll();
  void Terminate();
  bool Finished() const { return finished_.load(); }
  bool RequestsEmpty() const;
  // Lets the thread run on without anyone waiting for it (program end,
  // when it does not finish in time). Its record must outlive it.
  void Abandon();

 private:
  void Execute();
  void Complete(_CMDOBJ& job, std::int32_t result);
  void TrackAlive(DeviceRecord& record, std::int32_t result, std::uint32_t code);

  DevicePos pos_;
  std::shared_ptr<const WorkerEnv> env_;
  DeviceRecord* record_ = nullptr;  // resolved with the first job
  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::deque<JobPtr> requests_;
  // The device's next job waits until this tick (after a restart).
  std::uint32_t quiet_until_ = 0;
  bool quiet_ = false;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace lv::core
