/*
 * Runs one device's jobs one at a time on a thread of its own. PostRequest appends a job under
 * lock_ and wakes the thread. Execute takes the front job, finishes it as cancelled if its flag is
 * set, waits out any quiet period left by a restart, and runs the operation with the lock
 * released. Afterwards it sets or clears the record's restart window, and Complete stores the
 * result, updates the alive state and reports changes. Only then is the job popped, so
 * RequestsEmpty stays false while a job is running.
 */
#include "lvadmin/core/jobs/device_worker.h"

#include <vector>

#include "lvadmin/core/jobs/op_codes.h"
#include "lvadmin/core/logs/ds_message.h"
#include "lvadmin/core/logs/mon_message.h"
#include "platform/os/clock.h"
#include "platform/time/time_constants.h"

namespace lv::core {
namespace {

// True only when a save-and-restart or either upgrade code returns 1; that case starts the
// worker's quiet period and the record's restart window.
bool NeedsSettleWait(std::uint32_t code, std::int32_t result) {
  return result == 1 && (code == op::kSaveAndRestart || code == op::kUpgrade || code == op::kUpgradeWeb);
}

// Operations whose success means the device answered: the reads and the
// login (the logout, the internal codes and a few writes make no exchange).
bool DeviceAnswered(std::uint32_t code, std::int32_t result) {
  // Any result other than 1 leaves restart_until as it was.
  if (result != 1) return false;
  // Login counts whatever bits its code carries; any other code counts only with neither the write
  // bit nor the no-refresh bit set.
  return code == op::kLogin || ((code & op::kWriteBit) == 0 && (code & op::kNoRefreshBit) == 0);
}

}  // namespace

Tdsthread::Tdsthread(DevicePos pos, std::shared_ptr<const WorkerEnv> env)
    : pos_(pos), env_(std::move(env)) {
  // Started in the body, so every member, including lock_ and requests_, is already built when
  // Execute first runs.
  thread_ = std::thread([this] { Execute(); });
}

Tdsthread::~Tdsthread() {
  // Terminate comes first: a thread asleep on an empty list would otherwise never leave its wait,
  // and join would block forever.
  Terminate();
  if (thread_.joinable()) thread_.join();
}

void Tdsthread::PostRequest(const JobPtr& job) {
  std::lock_guard<std::mutex> guard(lock_);
  // Only the first posted job's device is kept; CancelAll reaches the running call through it.
  if (record_ == nullptr) record_ = job->device;
  requests_.push_back(job);
  wake_.notify_one();
}

void Tdsthread::CancelAll() {
  std::lock_guard<std::mutex> guard(lock_);
  // The record flag reaches the call already running; the per-job flags make Execute finish queued
  // jobs as cancelled without running them.
  if (record_ != nullptr) record_->runtime.cancel.store(1);
  for (const JobPtr& job : requests_) job->cancel.store(1);
}

void Tdsthread::Terminate() {
  std::lock_guard<std::mutex> guard(lock_);
  // Set under lock_ so a waiting predicate cannot check the flag and then miss the notify.
  terminated_ = true;
  wake_.notify_all();
}

bool Tdsthread::RequestsEmpty() const {
  std::lock_guard<std::mutex> guard(lock_);
  return requests_.empty();
}

void Tdsthread::Abandon() {
  Terminate();
  // After Terminate the thread leaves its loop once its current job ends; thread_ is then no
  // longer joinable, so the destructor does not wait.
  if (thread_.joinable()) thread_.detach();
}

void Tdsthread::Execute() {
  std::unique_lock<std::mutex> guard(lock_);
  while (!terminated_) {
    if (requests_.empty()) {
      wake_.wait(guard, [this] { return terminated_ || !requests_.empty(); });
      continue;
    }
    // The job stays at the front while it runs, so new posts queue behind it.
    JobPtr job = requests_.front();
    if (job->cancel.load() != 0) {
      // Never ran: the record is not touched.
      job->Finish(op::kCancelled);
      requests_.pop_front();
      continue;
    }
    if (quiet_) {
      // The device restarts: its next job waits, the lock stays free.
      auto left = static_cast<std::int32_t>(quiet_until_ - lv::os::TickCount());
      if (left > 0) {
        // Only terminated_ ends the wait early; a new post's notify re-checks the predicate and
        // the wait goes on. The loop then recomputes left.
        wake_.wait_for(guard, std::chrono::milliseconds(left), [this] { return terminated_.load(); });
        continue;
      }
      quiet_ = false;
    }
    // Cleared under this lock, so a cancel from now on reaches the call.
    job->device->runtime.cancel.store(0);
    // The lock is released around the device exchange so PostRequest, CancelAll and RequestsEmpty
    // do not block for the length of the call.
    guard.unlock();
    std::int32_t result = RunOperation(*env_, *job);
    guard.lock();
    if (NeedsSettleWait(job->code, result)) {
      quiet_ = true;
      quiet_until_ = lv::os::TickCount() +
                     static_cast<std::uint32_t>(lv::timing::Scaled(lv::timing::kRestartSettle).count());
      // The device is away until it answers again or its restart time has
      // passed (0 means "not restarting").
      const auto restart_ms = lv::timing::Scaled(lv::timing::kDeviceRestartTime).count();
      const std::uint32_t until = lv::os::TickCount() + static_cast<std::uint32_t>(restart_ms);
      // A sum that wraps to exactly 0 is stored as 1. For example, a tick of 0xFFFFFF00 plus 256
      // ms would otherwise read as "not restarting".
      job->device->runtime.restart_until.store(until != 0 ? until : 1);
    } else if (DeviceAnswered(job->code, result)) {
      job->device->runtime.restart_until.store(0);
    }
    // Complete runs before the pop, so a job is finished before the list can appear empty.
    Complete(*job, result);
    requests_.pop_front();
  }
  // Set only after the loop ends, so Finished() reports that Execute has returned.
  finished_ = true;
}

void Tdsthread::Complete(_CMDOBJ& job, std::int32_t result) {
  DeviceRecord& record = *job.device;
  // Stored before Finish, so whoever waits on the job sees this result on the record.
  record.runtime.last_result.store(result);
  TrackAlive(record, result, job.code);
  job.Finish(result);
}

void Tdsthread::TrackAlive(DeviceRecord& record, std::int32_t result, std::uint32_t code) {
  DeviceRuntime& rt = record.runtime;
  // Result 1 sets alive and -2 or -3 clears it; every other result leaves it unchanged.
  if (result == 1) {
    rt.alive = 1;
  } else if (result == -2 || result == -3) {
    rt.alive = 0;
  }
  _DS_INFO info;
  {
    // The identity is copied under its own lock, and the logs use the copy without holding that
    // lock.
    std::lock_guard<std::mutex> identity(*env_->identity_lock);
    info = record.settings.info;
  }
  if (result != 1 && env_->debug && env_->debug->load() && env_->messages != nullptr) {
    env_->messages->AddDeviceMessage(1002, info, code, static_cast<std::uint32_t>(result));
  }
  bool alive = rt.alive.load() != 0;
  std::vector<int> changed_ports;
  bool server_changed = false;
  {
    std::lock_guard<std::mutex> record_guard(rt.lock);
    MonitorFigures& m = rt.monitor;
    if (rt.port_monitored.load() != 0) {
      for (int k = 0; k < record.settings.port_count && k < kMaxPorts; ++k) {
        // Only transitions are recorded: a port last seen alive as 1 while alive is now false is
        // set to 0 and its index is queued for an event.
        if ((m.last_port_alive[k] != 0) != alive) {
          m.last_port_alive[k] = alive ? 1 : 0;
          changed_ports.push_back(k);
        }
      }
    }
    if (rt.server_monitored.load() != 0 && (m.last_server_alive != 0) != alive) {
      m.last_server_alive = alive ? 1 : 0;
      server_changed = true;
    }
  }
  // The log locks are never taken under the record lock.
  if (env_->events == nullptr) return;
  // Events are sent only after the record lock has been released.
  for (int k : changed_ports) {
    env_->events->AddAliveEvent(info, kEventKindPort, kEventPortAlive, k, alive);
  }
  if (server_changed) env_->events->AddAliveEvent(info, kEventKindServer, kEventServerAlive, 0, alive);
}

}  // namespace lv::core
