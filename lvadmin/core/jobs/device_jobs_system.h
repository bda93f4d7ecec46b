// The job system of one device list: the job queue, one worker per record,
// and the entry points the rest of the program uses (submit, cancel,
// program end).
//
// Callers submit with EnqueueJob: with release clear they poll Done(), read
// Result() and then call Release(); with release set nobody waits and an
// equal job still queued is reused.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "lvadmin/core/devlist/device_jobs.h"
#include "lvadmin/core/devlist/record_store.h"
#include "lvadmin/core/jobs/device_worker.h"
#include "lvadmin/core/jobs/job_queue.h"

namespace lv::core {

struct ShutdownOutcome {
  bool queue_drained = false;    // the queue emptied before its bound
  std::size_t abandoned = 0;     // workers left running (records kept)
};

class DeviceJobs : public DeviceJobSink {
 public:
  // messages/events default to the program's logs.
  explicit DeviceJobs(std::shared_ptr<DeviceLibrary> library, TDsMessage* messages = nullptr,
                      TMonMessage* events = nullptr);
  ~DeviceJobs() override;
  DeviceJobs(const DeviceJobs&) = delete;
  DeviceJobs& operator=(const DeviceJobs&) = delete;

  // Binds the records and the work record and starts the job queue. Call
  // once, before any record is made.
  void Bind(RecordStore& store, const DeviceSettings& work_record);
  void SetDebug(bool on);  // the "/d" switch

  JobPtr EnqueueJob(DevicePos pos, std::uint32_t code, std::int32_t arg1, std::int32_t arg2,
                    bool release, std::optional<std::string> text = {});
  void CancelDeviceJobs(DevicePos pos) override;

  // DeviceJobSink for the record store.
  std::unique_ptr<RecordWorker> CreateWorker(DevicePos pos) override;
  void QueueReleased(DevicePos pos, std::uint32_t code, std::int32_t arg1) override;

  // Program end: drains the queue (bounded), stops the workers (bounded);
  // a worker still running afterwards keeps its record until the process
  // ends. Then the records may be detached and freed.
  ShutdownOutcome ShutdownWorkers();

  Tdscfgthread& Queue() { return *queue_; }

 private:
  void DispatchJob(const JobPtr& job);
  Tdsthread* WorkerOf(DevicePos pos) const;

  std::shared_ptr<WorkerEnv> env_;
  RecordStore* store_ = nullptr;
  std::unique_ptr<Tdscfgthread> queue_;
};

}  // namespace lv::core
