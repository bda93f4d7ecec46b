// A job sink that records what the device list queues.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "lvadmin/core/devlist/device_jobs.h"

namespace lv::core {

// One QueueReleased call. The defaulted == lets tests compare the whole recorded vector with an
// expected list.
struct QueuedJob {
  DevicePos pos;
  std::uint32_t code;
  std::int32_t arg1;
  bool operator==(const QueuedJob&) const = default;
};

// Every sink call locks mutex_ because the device list may call it from worker threads. The public
// fields are read without the lock.
class RecordingJobs : public DeviceJobSink {
 public:
  // Counts each worker made and hands out a fresh RecordWorker regardless of the position.
  std::unique_ptr<RecordWorker> CreateWorker(DevicePos) override {
    std::lock_guard<std::mutex> guard(mutex_);
    ++workers;
    return std::make_unique<RecordWorker>();
  }
  void QueueReleased(DevicePos pos, std::uint32_t code, std::int32_t arg1) override {
    std::lock_guard<std::mutex> guard(mutex_);
    jobs.push_back({pos, code, arg1});
  }
  void CancelDeviceJobs(DevicePos pos) override {
    std::lock_guard<std::mutex> guard(mutex_);
    cancelled.push_back(pos);
  }
  std::vector<QueuedJob> jobs;
  std::vector<DevicePos> cancelled;
  int workers = 0;

 private:
  std::mutex mutex_;
};

}  // namespace lv::core
