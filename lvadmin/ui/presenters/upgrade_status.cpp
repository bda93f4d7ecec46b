/*
 * Tracks the upgrade window's devices. Jobs are stored by job index, so jobs_by_index_[j][i] is
 * job j of device i. Tick walks every device through DeviceState, which reads the jobs in order
 * and stops at the first one that is unfinished or failed, setting that device's status text.
 * Close takes the outcomes once, releases the jobs, cancels each device's jobs and empties the
 * lists.
 */
#include "lvadmin/ui/presenters/upgrade_status.h"

#include <algorithm>

#include "lvadmin/core/jobs/op_codes.h"
#include "lvadmin/ui/presenters/job_list_runner.h"
#include "lvadmin/ui/presenters/login_refusal.h"

namespace lv::ui {
namespace {
constexpr std::int32_t kJobSucceeded = 1;
}  // namespace

std::string ProgressText(const DeviceProgress& progress) {
  std::string text = progress.code == static_cast<std::int32_t>(core::op::kUpgradeWeb) ? "(web)" : "";
  switch (progress.phase) {
    case 0:
      return text + "Waiting";
    case 20:
      return text + "Transmit - " + std::to_string(progress.percent) + "%";
    case 40:
      return text + "Write Flash - " + std::to_string(progress.percent) + "%";
    default:
      return text + "Processing..";
  }
}

std::string FailureText(std::int32_t result) {
  switch (result) {
    case -9: return "File Format Error";
    case -7: return "File Length Error";
    case -6: return "Open File Error";
    case -4: return "User Break";
    case -3: return "Connection Fail";
    case -2: return "Timeout Error";
    default: return "Error " + std::to_string(result);
  }
}

UpgradeStatus::UpgradeStatus(JobPort& jobs, const core::MessageTexts& texts, ProgressReader progress)
    : jobs_(jobs), texts_(texts), progress_(std::move(progress)) {}

UpgradeStatus::~UpgradeStatus() { Close(); }

void UpgradeStatus::AddDevice(core::DevicePos pos, const std::vector<core::JobPtr>& jobs) {
  // Jobs beyond kMaxStatusJobs are dropped. The new device takes index positions_.size() - 1,
  // which matches the next slot in each job list.
  const std::size_t count = std::min(jobs.size(), kMaxStatusJobs);
  positions_.push_back(pos);
  for (std::size_t j = 0; j < count; ++j) jobs_by_index_[j].push_back(jobs[j]);
  jobs_per_device_ = count;
  status_.emplace_back();
}

UpgradeStatus::State UpgradeStatus::DeviceState(std::size_t i, std::string& text) const {
  for (std::size_t j = 0; j < jobs_per_device_; ++j) {
    // A missing entry is treated like a null job: refused, never run.
    const core::JobPtr& job = i < jobs_by_index_[j].size() ? jobs_by_index_[j][i] : nullptr;
    if (job == nullptr) {
      // The queue refused the job (it has shut down): it never runs.
      text = FailureText(kRefusedResult);
      return State::kFailed;
    }
    // The first unfinished job decides the text, so the window shows the device's live progress
    // rather than a per-job state.
    if (!job->Done()) {
      text = ProgressText(progress_(positions_[i]));
      return State::kRunning;
    }
    const std::int32_t result = job->Result();
    if (result != kJobSucceeded) {
      // A refused login: what to do next, in the program's words.
      text = LoginRefused(job->code, result) ? texts_.GetErrorMessageText(kErrLocked) : FailureText(result);
      return State::kFailed;
    }
    // Only the last job, done and successful, makes the device succeed; earlier successes just
    // move on to the next job.
    if (j + 1 == jobs_per_device_) {
      text = texts_.GetTagStringText(kTagOk);
      return State::kSucceeded;
    }
  }
  // A device without jobs has nothing left to wait for.
  return State::kSucceeded;
}

bool UpgradeStatus::Tick() {
  std::size_t finished = 0;
  // Recounted on every tick, so AllSucceeded reflects only the latest pass.
  failed_ = 0;
  for (std::size_t i = 0; i < positions_.size(); ++i) {
    const State state = DeviceState(i, status_[i]);
    if (state != State::kRunning) ++finished;
    if (state == State::kFailed) ++failed_;
  }
  // With no device, 0 == 0, so the window counts as finished at once.
  finished_ = finished == positions_.size();
  return finished_;
}

void UpgradeStatus::Close() {
  // The destructor also calls Close; the flag keeps outcomes from being appended twice.
  if (closed_) return;
  closed_ = true;
  for (std::size_t i = 0; i < positions_.size(); ++i) {
    std::string text;
    // Outcomes are taken before any cancelling, so a device still running is recorded as not
    // succeeded.
    outcomes_.push_back({positions_[i], DeviceState(i, text) == State::kSucceeded});
  }
  for (std::size_t i = 0; i < positions_.size(); ++i) {
    for (std::size_t j = 0; j < jobs_per_device_; ++j) {
      if (i < jobs_by_index_[j].size() && jobs_by_index_[j][i] != nullptr) jobs_by_index_[j][i]->Release();
    }
    jobs_.CancelDeviceJobs(positions_[i]);
  }
  positions_.clear();
  for (auto& jobs : jobs_by_index_) jobs.clear();
  status_.clear();
}

UpgradeStatus::ProgressReader RecordProgressReader(const core::RecordStore& records) {
  // Captures the store by reference, so the store must outlive the reader. A position without a
  // record reads as all zeros, which shows as "Waiting".
  return [&records](core::DevicePos pos) {
    DeviceProgress progress;
    const core::DeviceRecord* record = records.At(pos);
    if (record == nullptr) return progress;
    progress.code = record->runtime.progress_code.load();
    progress.phase = record->runtime.progress_phase.load();
    progress.percent = record->runtime.progress_percent.load();
    return progress;
  };
}

}  // namespace lv::ui
