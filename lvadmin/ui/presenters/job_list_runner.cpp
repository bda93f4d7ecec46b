/*
 * Runs each device's listed operations through a JobPort and reduces them to one modal result.
 * Callers add devices and commands, call Start once, then call Tick on each timer until it returns
 * a value. Teardown, which the destructor also runs, releases any job still held and cancels each
 * device's jobs. A finished job is harvested into its ServerEntry and removed from the list; any
 * failure sets result_ to kResultFailed for the whole window. A job that ends with -2 or -3 while
 * the port reports a restart goes back to waiting, and the device's first operation is retried
 * after a pause.
 */
#include "lvadmin/ui/presenters/job_list_runner.h"

#include <cstdio>

#include "lvadmin/core/jobs/op_codes.h"
#include "lvadmin/ui/presenters/login_refusal.h"
#include "platform/os/clock.h"
#include "platform/time/time_constants.h"

namespace lv::ui {

// The default clock reads the system tick count, and SetClock can replace it. Every restart pause
// reads clock_, never the tick count directly.
JobListRunner::JobListRunner(JobPort& jobs, Mode mode, FailureLog failure)
    : jobs_(jobs), mode_(mode), clock_([] { return lv::os::TickCount(); }), failure_(std::move(failure)) {}

JobListRunner::~JobListRunner() { Teardown(); }

void JobListRunner::AddServer(core::DevicePos pos) {
  auto entry = std::make_unique<ServerEntry>();
  entry->pos = pos;
  // Entries are held by unique_ptr, so pointers from Find and FindServer stay valid when servers_
  // reallocates.
  servers_.push_back(std::move(entry));
}

bool JobListRunner::AddCommand(core::DevicePos pos, std::uint32_t code, std::int32_t arg1,
                               std::int32_t arg2, bool skip_mark,
                               std::optional<std::string> text) {
  // Only the first entry with this position receives commands, so a second AddServer for the same
  // position gets none.
  ServerEntry* entry = Find(pos);
  if (entry == nullptr) return false;
  WaitingOperation op;
  op.pos = pos;
  op.code = code;
  op.skip_mark = skip_mark;
  op.arg1 = arg1;
  op.arg2 = arg2;
  op.text = std::move(text);
  entry->operations.push_back(std::move(op));
  // count only grows, so Total stays a fixed denominator while operations are removed.
  ++entry->count;
  return true;
}

void JobListRunner::AddOperation(const core::ListedOperation& e) {
  AddCommand(e.pos, e.code, e.arg1, e.arg2, e.skip_after_failure, e.text);
}

ServerEntry* JobListRunner::Find(core::DevicePos pos) {
  for (auto& entry : servers_) {
    if (entry->pos == pos) return entry.get();
  }
  return nullptr;
}

const ServerEntry* JobListRunner::FindServer(core::DevicePos pos) const {
  // Find changes nothing, so casting away const only reuses its loop.
  return const_cast<JobListRunner*>(this)->Find(pos);
}

std::int32_t JobListRunner::ServerResult(core::DevicePos pos) const {
  const ServerEntry* entry = FindServer(pos);
  return entry != nullptr ? entry->last_result : -1;
}

bool JobListRunner::ServerTried(core::DevicePos pos) const {
  const ServerEntry* entry = FindServer(pos);
  return entry != nullptr && entry->tried;
}

bool JobListRunner::LoginRefused() const {
  for (const auto& entry : servers_) {
    if (entry->login_refused) return true;
  }
  return false;
}

std::vector<core::DevicePos> JobListRunner::WaitingForRestart() const {
  std::vector<core::DevicePos> out;
  for (const auto& entry : servers_) {
    if (entry->waiting_restart) out.push_back(entry->pos);
  }
  return out;
}

std::int32_t JobListRunner::Total() const {
  std::int32_t total = 0;
  for (const auto& entry : servers_) total += entry->count;
  return total;
}

void JobListRunner::Submit(WaitingOperation& op) {
  op.submitted = true;
  // The port's release flag is always false, because the runner releases each job itself in
  // Harvest, Unsubmit or Teardown.
  op.job = jobs_.EnqueueJob(op.pos, op.code, op.arg1, op.arg2, false, op.text);
}

void JobListRunner::Start() {
  step_text_ = "0 / 0";
  percent_ = 0;
  // In one-at-a-time mode nothing is sent here; the first Tick submits each device's first
  // operation.
  if (mode_ != kSubmitAll) return;
  for (auto& entry : servers_) {
    // A restarting device is tried with its first operation alone.
    if (jobs_.Restarting(entry->pos)) {
      entry->waiting_restart = true;
      // Setting retry_at to the current tick makes RetryDue already true, so the first Tick
      // submits the first operation without a pause.
      entry->retry_at = clock_();
      continue;
    }
    for (WaitingOperation& op : entry->operations) Submit(op);
  }
}

bool JobListRunner::RestartExplains(const ServerEntry& entry, const WaitingOperation& op) const {
  if (!op.job) return false;
  const std::int32_t result = op.job->Result();
  // Only -2 and -3 qualify, and only while the port still reports the restart. After that, the
  // same result is harvested as a failure.
  return (result == -2 || result == -3) && jobs_.Restarting(entry.pos);
}

void JobListRunner::Unsubmit(WaitingOperation& op) {
  if (op.submitted && op.job) op.job->Release();
  op.submitted = false;
  op.job.reset();
}

void JobListRunner::WaitForRestart(ServerEntry& entry) {
  entry.waiting_restart = true;
  entry.retry_at = clock_() + static_cast<std::uint32_t>(lv::timing::Scaled(lv::timing::kRestartRetryPause).count());
}

bool JobListRunner::RetryDue(const ServerEntry& entry) const {
  // The signed difference survives wraparound. For example, retry_at 0xFFFFFF00 and clock
  // 0x00000010 differ by 0x110, which is positive, so the retry is due.
  return static_cast<std::int32_t>(clock_() - entry.retry_at) >= 0;
}

std::int32_t JobListRunner::TickRestarting(ServerEntry& entry) {
  auto& ops = entry.operations;
  if (ops.empty()) {
    entry.waiting_restart = false;
    return 0;
  }
  WaitingOperation& first = ops.front();
  if (!first.submitted) {
    if (RetryDue(entry)) Submit(first);
    return static_cast<std::int32_t>(ops.size());
  }
  if (!Ended(first)) return static_cast<std::int32_t>(ops.size());
  if (RestartExplains(entry, first)) {
    Unsubmit(first);
    WaitForRestart(entry);
    return static_cast<std::int32_t>(ops.size());
  }
  // The device answered, or its restart time has passed.
  entry.waiting_restart = false;
  const bool failed = Harvest(entry, first);
  // On success, the operations still waiting are submitted together, as Start does for a device
  // that is not restarting.
  ops.pop_front();
  if (failed) {
    // The rest never ran: they end with the device's failure.
    ops.clear();
    return 0;
  }
  for (WaitingOperation& op : ops) Submit(op);
  return static_cast<std::int32_t>(ops.size());
}

bool JobListRunner::Ended(const WaitingOperation& op) {
  // A job the queue refused (it has shut down, or the device is gone) ends
  // at once, as a failure.
  return op.submitted && (!op.job || op.job->Done());
}

bool JobListRunner::Harvest(ServerEntry& entry, WaitingOperation& op) {
  // A refused submit has no job, so it is recorded as kRefusedResult without reading one.
  const std::int32_t result = op.job ? op.job->Result() : kRefusedResult;
  entry.last_result = result;
  entry.last_code = op.code;
  // A cancelled result leaves tried unchanged, so ServerTried stays false when a device's only
  // ended jobs were cancelled.
  if (result != core::op::kCancelled) entry.tried = true;
  // A job the queue refused never reached the device.
  if (op.job && ui::LoginRefused(op.code, result)) entry.login_refused = true;
  if (op.job) op.job->Release();
  // 1 is success and kCancelled is not a failure. Any other value fails the entry and sets the
  // window result, which later successes never reset.
  if (result == 1 || result == core::op::kCancelled) return false;
  entry.failed = true;
  result_ = kResultFailed;
  if (failure_) failure_(mode_ == kSubmitAll ? kMsgProcessFail : kMsgLoadConfigFail, entry.pos);
  return true;
}

std::optional<int> JobListRunner::Tick() {
  return mode_ == kSubmitAll ? TickSubmitAll() : TickOneAtATime();
}

std::optional<int> JobListRunner::TickSubmitAll() {
  const std::int32_t total = Total();
  std::int32_t pending = 0;
  for (auto& entry : servers_) {
    if (entry->waiting_restart) {
      pending += TickRestarting(*entry);
      continue;
    }
    std::int32_t entry_pending = 0;
    bool restarting = false;
    for (auto it = entry->operations.begin(); it != entry->operations.end();) {
      // The restart check runs before harvesting, so a non-answer during a restart is never
      // recorded as a failure.
      if (Ended(*it) && RestartExplains(*entry, *it)) {
        restarting = true;
        break;
      }
      if (Ended(*it)) {
        const bool failed = Harvest(*entry, *it);
        it = entry->operations.erase(it);
        // The device's remaining queued jobs end as cancelled (-4).
        if (failed) jobs_.CancelDeviceJobs(entry->pos);
        continue;
      }
      if (it->submitted) ++entry_pending;
      ++it;
    }
    if (restarting) {
      // The device went away to restart: its operations wait for it, the
      // ones still queued are taken back.
      jobs_.CancelDeviceJobs(entry->pos);
      for (WaitingOperation& op : entry->operations) Unsubmit(op);
      WaitForRestart(*entry);
      // While the device restarts, all its remaining operations count as pending.
      entry_pending = static_cast<std::int32_t>(entry->operations.size());
    }
    pending += entry_pending;
  }
  // An empty window has nothing to wait for: it ends as a success instead
  // of dividing by zero.
  if (total == 0) return result_;
  ShowProgress(total - pending, total);
  if (pending == 0) return result_;
  return std::nullopt;
}

std::optional<int> JobListRunner::TickOneAtATime() {
  const std::int32_t total = Total();
  std::int32_t remaining = 0;
  for (auto& entry : servers_) {
    auto& ops = entry->operations;
    while (!ops.empty()) {
      WaitingOperation& op = ops.front();
      if (!op.submitted) {
        // Once the window has failed, unsent operations with the skip mark are dropped unrun.
        // Operations without the mark still run.
        if (result_ == kResultFailed && op.skip_mark) {
          ops.pop_front();
          continue;
        }
        // The break keeps at most one operation per device in flight, and during a restart it
        // holds that operation until the pause ends.
        if (entry->waiting_restart && !RetryDue(*entry)) break;
        Submit(op);
        break;
      }
      if (!Ended(op)) break;
      if (RestartExplains(*entry, op)) {
        Unsubmit(op);
        WaitForRestart(*entry);
        break;
      }
      entry->waiting_restart = false;
      const bool failed = Harvest(*entry, op);
      ops.pop_front();
      if (failed) break;
    }
    // Dropped and harvested operations leave the list and so count as done. For example, total 4
    // with two left shows "2 / 4 , 50%".
    remaining += static_cast<std::int32_t>(ops.size());
  }
  if (remaining == 0) return result_;
  ShowProgress(total - remaining, total);
  return std::nullopt;
}

void JobListRunner::ShowProgress(std::int32_t done, std::int32_t total) {
  // Computing in 64 bits keeps done*100 from overflowing, and a zero total shows 100. For example,
  // 3 of 4 gives 75.
  percent_ = total > 0 ? static_cast<int>(static_cast<std::int64_t>(done) * 100 / total) : 100;
  char text[64];
  std::snprintf(text, sizeof text, "%d / %d , %d%%", done, total, percent_);
  step_text_ = text;
}

void JobListRunner::Teardown() {
  if (torn_down_) return;
  torn_down_ = true;
  for (auto& entry : servers_) {
    for (WaitingOperation& op : entry->operations) {
      // Each held job is released once before the list is cleared. Every device's jobs are then
      // cancelled, including devices with no operations left.
      if (op.submitted && op.job) op.job->Release();
    }
    entry->operations.clear();
    jobs_.CancelDeviceJobs(entry->pos);
  }
}

}  // namespace lv::ui
