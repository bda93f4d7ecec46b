// Tdscfgthread, the job queue: one thread that hands jobs over to the
// device workers in submission order.
//
// Each round hands over at most one job, the first queued job that is not
// held back; rounds run a period (10 ms) apart while jobs wait. An empty
// queue sleeps: the next queued job wakes it and is handed over at once,
// unless the last round was less than a period ago. A job is held back
// while another device with the same reach address and a different MAC has
// an unfinished job that was handed over; once the head of the queue is
// held, nothing is handed over in that round. Jobs submitted with release set are merged with an equal
// job still queued (never with a cancelled one).
//
// Lock order: the queue lock, then a worker's lock (the hand-over runs
// under the queue lock), then the record store's lock (identity reads).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "lvadmin/core/jobs/cmd_obj.h"

namespace lv::core {

// The period of one round: at most one job is handed over per round.
inline constexpr std::chrono::milliseconds kJobQueueRound{10};

class Tdscfgthread {
 public:
  // identity(job) reads the job's device identity; dispatch(job) hands the
  // job to its device's worker (called under the queue lock).
  using IdentityFn = std::function<_DS_INFO(const _CMDOBJ&)>;
  using DispatchFn = std::function<void(const JobPtr&)>;
  Tdscfgthread(IdentityFn identity, DispatchFn dispatch);
  ~Tdscfgthread();  // tells the thread to stop and waits for it
  Tdscfgthread(const Tdscfgthread&) = delete;
  Tdscfgthread& operator=(const Tdscfgthread&) = delete;

  void Start();
  JobPtr AddJob(DevicePos pos, DeviceRecord* record, std::uint32_t code, bool release,
                std::int32_t arg2, std::int32_t arg1, std::optional<std::string> text = {});
  // Marks every queued job of a device with the same reach address and MAC.
  void CancelDevice(const _DS_INFO& device);

  void Terminate();
  bool Stopped() const { return stopped_.load(); }
  // No job waits, and every job handed over is done and released.
  bool Empty() const;
  // Rounds run so far, each one wake-up of the thread (kept for the tests).
  std::uint64_t Rounds() const { return rounds_.load(); }
  std::size_t QueuedCount() const;
  std::size_t ActiveCount() const;

 private:
  void Execute();
  void RunRound();
  bool HeldBack(const _CMDOBJ& job);
  void DropReleasedActive();

  IdentityFn identity_;
  DispatchFn dispatch_;
  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::list<JobPtr> active_;
  std::list<JobPtr> queued_;
  std::uint32_t next_sequence_ = 0;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> stopped_{false};
  std::atomic<std::uint64_t> rounds_{0};
  std::thread thread_;
};

}  // namespace lv::core
