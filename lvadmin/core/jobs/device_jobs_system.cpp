/*
 * Links one record store to a job queue and one worker per record. Bind starts the queue, which
 * reads a job's identity through RecordInfo and hands the job to DispatchJob, which posts it to
 * the record's worker. The store gets workers through CreateWorker and sends its own jobs through
 * QueueReleased. ShutdownWorkers drains the queue, stops the workers, and moves each record whose
 * worker is still running into a list kept until the process ends.
 */
#include "lvadmin/core/jobs/device_jobs_system.h"

#include <chrono>
#include <thread>
#include <vector>

#include "lvadmin/core/jobs/op_rows.h"
#include "lvadmin/core/logs/ds_message.h"
#include "lvadmin/core/logs/mon_message.h"
#include "platform/os/clock.h"
#include "platform/time/time_constants.h"

namespace lv::core {
namespace {

// Records whose worker outlived the program's end: kept, reachable, until
// the process ends.
std::vector<std::unique_ptr<DeviceRecord>>& KeptForLife() {
  // Allocated and never deleted, so no exit-time destructor frees records whose workers may still
  // run.
  static auto* kept = new std::vector<std::unique_ptr<DeviceRecord>>;
  return *kept;
}

// Unsigned subtraction survives a tick wrap: start 0xFFFFFFF0 and now 0x10 give 0x20 elapsed.
bool Elapsed(std::uint32_t start, const lv::timing::TimeConstant& bound) {
  return lv::os::TickCount() - start >= static_cast<std::uint32_t>(lv::timing::Scaled(bound).count());
}

}  // namespace

// env_ is shared by the queue's identity callback and by every worker made in CreateWorker, so
// each of them holds it on its own.
DeviceJobs::DeviceJobs(std::shared_ptr<DeviceLibrary> library, TDsMessage* messages, TMonMessage* events)
    : env_(std::make_shared<WorkerEnv>()) {
  env_->library = std::move(library);
  env_->messages = messages ? messages : &ProcessMessageLog();
  env_->events = events ? events : &ProcessEventLog();
  env_->debug = std::make_shared<std::atomic<bool>>(false);
}

DeviceJobs::~DeviceJobs() = default;

void DeviceJobs::Bind(RecordStore& store, const DeviceSettings& work_record) {
  store_ = &store;
  // Workers read identities under the store's own lock.
  env_->identity_lock = store.IdentityLock();
  env_->work_record = &work_record;
  // The dispatch callback captures this; queue_ is the last member, so it is destroyed first.
  queue_ = std::make_unique<Tdscfgthread>(
      [env = env_](const _CMDOBJ& job) { return RecordInfo(*env, *job.device); },
      [this](const JobPtr& job) { DispatchJob(job); });
  queue_->Start();
}

void DeviceJobs::SetDebug(bool on) { env_->debug->store(on); }

Tdsthread* DeviceJobs::WorkerOf(DevicePos pos) const {
  DeviceRecord* record = store_ ? store_->At(pos) : nullptr;
  return record ? static_cast<Tdsthread*>(record->runtime.worker.get()) : nullptr;
}

JobPtr DeviceJobs::EnqueueJob(DevicePos pos, std::uint32_t code, std::int32_t arg1, std::int32_t arg2,
                              bool release, std::optional<std::string> text) {
  DeviceRecord* record = store_ ? store_->At(pos) : nullptr;
  if (record == nullptr || !queue_) return nullptr;
  // AddJob takes arg2 before arg1; keep that order.
  return queue_->AddJob(pos, record, code, release, arg2, arg1, std::move(text));
}

void DeviceJobs::QueueReleased(DevicePos pos, std::uint32_t code, std::int32_t arg1) {
  // A released job: nobody waits and its result is not read.
  EnqueueJob(pos, code, arg1, 0, true);
}

void DeviceJobs::DispatchJob(const JobPtr& job) {
  // A record without a worker gets nothing posted.
  if (auto* worker = static_cast<Tdsthread*>(job->device->runtime.worker.get())) worker->PostRequest(job);
}

void DeviceJobs::CancelDeviceJobs(DevicePos pos) {
  DeviceRecord* record = store_ ? store_->At(pos) : nullptr;
  if (record == nullptr || !queue_) return;
  // Queued jobs are cancelled by the record's identity, then those the worker already holds.
  queue_->CancelDevice(store_->InfoAt(pos));
  if (Tdsthread* worker = WorkerOf(pos)) worker->CancelAll();
}

std::unique_ptr<RecordWorker> DeviceJobs::CreateWorker(DevicePos pos) {
  return std::make_unique<Tdsthread>(pos, env_);
}

ShutdownOutcome DeviceJobs::ShutdownWorkers() {
  ShutdownOutcome outcome;
  // Without Bind this returns the default outcome and does nothing.
  if (!queue_ || store_ == nullptr) return outcome;
  std::uint32_t start = lv::os::TickCount();
  for (;;) {
    // Terminate is asked only once the queue is empty; Stopped confirms that it drained.
    if (queue_->Empty()) {
      queue_->Terminate();
      if (queue_->Stopped()) {
        outcome.queue_drained = true;
        break;
      }
    } else {
      // While jobs remain, every worker's jobs are cancelled each round.
      for (std::size_t i = 0; i < store_->Size(); ++i) {
        if (Tdsthread* worker = WorkerOf(static_cast<DevicePos>(i))) worker->CancelAll();
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // At the bound the queue is terminated anyway, and queue_drained stays false.
    if (Elapsed(start, lv::timing::kQueueDrainBound)) {
      queue_->Terminate();
      break;
    }
  }
  queue_.reset();  // waits for the queue's thread
  start = lv::os::TickCount();
  for (;;) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < store_->Size(); ++i) {
      DeviceRecord* record = store_->At(static_cast<DevicePos>(i));
      auto* worker = record ? static_cast<Tdsthread*>(record->runtime.worker.get()) : nullptr;
      if (worker == nullptr) continue;
      ++seen;
      // A worker is told to terminate only once its requests are empty, and it is freed once
      // finished; seen counts the workers still present.
      if (worker->RequestsEmpty()) worker->Terminate();
      if (worker->Finished()) record->runtime.worker.reset();
    }
    // Ends when no worker is left or the bound has passed.
    if (seen == 0 || Elapsed(start, lv::timing::kWorkerStopBound)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A worker still running keeps its record until the process ends; it is
  // told to start no further job.
  for (std::size_t i = 0; i < store_->Size(); ++i) {
    auto pos = static_cast<DevicePos>(i);
    DeviceRecord* record = store_->At(pos);
    auto* worker = record ? static_cast<Tdsthread*>(record->runtime.worker.get()) : nullptr;
    if (worker == nullptr) continue;
    // Abandoned first; the record then leaves the store so that DetachAll and freeing never reach
    // it, and its slot is left empty.
    worker->Abandon();
    KeptForLife().push_back(store_->Release(pos));
    ++outcome.abandoned;
  }
  return outcome;
}

}  // namespace lv::core
