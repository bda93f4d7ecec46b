// The logic of the upgrade status window: per device, the state of its
// pre-submitted jobs (at most four: login, read, upload, logout) as the
// library's progress callback reports it, and the outcome.
//
// GUI thread only. The jobs and the records' progress values are written by
// the device workers; they are read here without a lock (atomics).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lvadmin/core/devlist/record_store.h"
#include "lvadmin/core/jobs/cmd_obj.h"
#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/presenters/job_port.h"
#include "lvadmin/ui/presenters/message_numbers.h"

namespace lv::ui {

inline constexpr std::size_t kMaxStatusJobs = 4;

// What the progress callback last stored for a device.
struct DeviceProgress {
  std::int32_t code = 0;     // the running operation code
  std::int32_t phase = 0;    // 0 waiting, 20 transmitting, 40 writing flash
  std::int32_t percent = 0;
};

// "Waiting", "Transmit - n%", "Write Flash - n%" or "Processing..", with
// the prefix "(web)" (no blank) while a web upgrade runs.
std::string ProgressText(const DeviceProgress& progress);
// The failure text of a finished job's result; results the window does not
// name show as "Error n" so that a failure never shows as an empty cell.
std::string FailureText(std::int32_t result);

class UpgradeStatus {
 public:
  using ProgressReader = std::function<DeviceProgress(core::DevicePos)>;

  UpgradeStatus(JobPort& jobs, const core::MessageTexts& texts, ProgressReader progress);
  // Closes (releases and cancels) when Close() has not run.
  ~UpgradeStatus();
  UpgradeStatus(const UpgradeStatus&) = delete;
  UpgradeStatus& operator=(const UpgradeStatus&) = delete;

  // The device's jobs, already submitted by the caller; every device has
  // the same number of jobs (at most four), the last call's count holds.
  void AddDevice(core::DevicePos pos, const std::vector<core::JobPtr>& jobs);

  std::size_t DeviceCount() const { return positions_.size(); }
  core::DevicePos DeviceAt(std::size_t i) const { return positions_[i]; }

  // One timer tick: every device's status text; true once every device has
  // finished (also with no device at all).
  bool Tick();
  const std::vector<std::string>& StatusTexts() const { return status_; }
  bool Finished() const { return finished_; }
  // After the last tick: every device ended with every job successful.
  bool AllSucceeded() const { return finished_ && failed_ == 0; }

  // The window closes: each device's outcome is taken, every job is
  // released, every device's jobs are cancelled (a running upgrade through
  // the progress callback), the lists are emptied. Runs once.
  void Close();

  // Each device's outcome as the window closed, in device order: succeeded
  // when every one of its jobs ended with success; a device still running
  // then was cancelled and did not succeed.
  struct Outcome {
    core::DevicePos pos;
    bool succeeded;
  };
  const std::vector<Outcome>& Outcomes() const { return outcomes_; }

 private:
  enum class State { kRunning, kFailed, kSucceeded };
  State DeviceState(std::size_t i, std::string& text) const;

  JobPort& jobs_;
  const core::MessageTexts& texts_;
  ProgressReader progress_;
  std::vector<core::DevicePos> positions_;
  std::vector<core::JobPtr> jobs_by_index_[kMaxStatusJobs];
  std::size_t jobs_per_device_ = 0;
  std::vector<std::string> status_;
  bool finished_ = false;
  std::size_t failed_ = 0;
  bool closed_ = false;
  std::vector<Outcome> outcomes_;
};

// Reads the progress values that the workers store in the device records.
UpgradeStatus::ProgressReader RecordProgressReader(const core::RecordStore& records);

}  // namespace lv::ui
