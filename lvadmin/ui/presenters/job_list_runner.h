// The logic of the job-list window: runs the numbered operations of one or
// more devices through the job queue and tells whether all succeeded.
//
// Mode 1 submits every operation when the window is shown; mode 0 submits
// one operation of each device at a time and, once an operation has failed,
// drops the remaining operations that carry the skip mark. A result of -4
// (cancelled through the progress callback) is not a failure.
//
// A device that restarts (it saved its settings, JobPort::Restarting) and
// does not answer (-2, -3) has not failed: its operations wait, its first
// one is tried again every pause until the device answers (then the others
// follow) or its restart time has passed (then the failure counts).
//
// GUI thread only. Jobs are shared with the queue, so a job released here
// is never read again.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lvadmin/core/jobs/operation_lists.h"
#include "lvadmin/ui/presenters/job_port.h"
#include "lvadmin/ui/presenters/message_numbers.h"

namespace lv::ui {

// The result of an operation the job queue refused (it has shut down).
inline constexpr std::int32_t kRefusedResult = -1;

// One operation of a device (_WAITLIST).
struct WaitingOperation {
  core::DevicePos pos = -1;
  std::uint32_t code = 0;
  bool submitted = false;
  bool skip_mark = true;
  core::JobPtr job;
  std::int32_t arg1 = 0;
  std::int32_t arg2 = 0;
  std::optional<std::string> text;
};

// One device of the window (_SVRLIST).
struct ServerEntry {
  core::DevicePos pos = -1;
  bool failed = false;
  std::int32_t count = 0;
  std::uint32_t last_code = 0;
  std::int32_t last_result = 0;
  // An operation of the device has ended with a result of its own (not
  // cancelled on the way).
  bool tried = false;
  // The device refused a login of the window (LoginRefused).
  bool login_refused = false;
  // The device restarts: only its first operation is tried, not before
  // retry_at (a tick count, ms); the others wait until it has answered.
  bool waiting_restart = false;
  std::uint32_t retry_at = 0;
  std::list<WaitingOperation> operations;
};

class JobListRunner : public core::OperationListTarget {
 public:
  enum Mode : std::uint8_t { kOneAtATime = 0, kSubmitAll = 1 };
  // failure(number, pos): the message-log entry for a device's failure.
  using FailureLog = std::function<void(int number, core::DevicePos pos)>;
  using TickClock = std::function<std::uint32_t()>;  // ms

  JobListRunner(JobPort& jobs, Mode mode, FailureLog failure);
  // Releases every submitted job still held and cancels each device's jobs.
  ~JobListRunner() override;
  JobListRunner(const JobListRunner&) = delete;
  JobListRunner& operator=(const JobListRunner&) = delete;

  void AddServer(core::DevicePos pos);
  // False, and nothing added, when the device has no entry.
  bool AddCommand(core::DevicePos pos, std::uint32_t code, std::int32_t arg1, std::int32_t arg2,
                  bool skip_mark, std::optional<std::string> text = std::nullopt);
  const ServerEntry* FindServer(core::DevicePos pos) const;
  // The device's last result, -1 when it has no entry.
  std::int32_t ServerResult(core::DevicePos pos) const;
  // True once an operation of the device ended with a result other than
  // cancelled (-4): false for a device that Cancel kept from being tried.
  bool ServerTried(core::DevicePos pos) const;
  // True when a device refused a login of the window: the password the
  // program holds for it is not the device's.
  bool LoginRefused() const;
  // The devices whose operations wait for their restart, in window order.
  std::vector<core::DevicePos> WaitingForRestart() const;
  // The clock of the restart pauses (the system's tick count unless a test
  // gives its own).
  void SetClock(TickClock clock) { clock_ = std::move(clock); }

  // OperationListTarget: the operation lists of the core fill the window.
  void AddDevice(core::DevicePos pos) override { AddServer(pos); }
  void AddOperation(const core::ListedOperation& entry) override;

  // The window is shown: "0 / 0"; mode 1 submits everything.
  void Start();
  // One timer tick; the modal result (2 or 1) once every operation ended.
  std::optional<int> Tick();
  // The teardown of the window (also run by the destructor, once).
  void Teardown();

  Mode GetMode() const { return mode_; }
  std::int32_t WindowResult() const { return result_; }
  const std::string& StepText() const { return step_text_; }
  int Percent() const { return percent_; }
  std::int32_t Total() const;

 private:
  void Submit(WaitingOperation& op);
  // Submitted and finished, or refused by the queue.
  static bool Ended(const WaitingOperation& op);
  // Records a finished (or refused) job of the entry; true when it failed.
  bool Harvest(ServerEntry& entry, WaitingOperation& op);
  std::optional<int> TickSubmitAll();
  std::optional<int> TickOneAtATime();
  // A finished operation whose failure the device's restart explains.
  bool RestartExplains(const ServerEntry& entry, const WaitingOperation& op) const;
  // The operation goes back to waiting; its job is released.
  static void Unsubmit(WaitingOperation& op);
  void WaitForRestart(ServerEntry& entry);
  bool RetryDue(const ServerEntry& entry) const;
  // Mode 1, a device waiting for its restart: its first operation is tried
  // again; the number of its operations still to run.
  std::int32_t TickRestarting(ServerEntry& entry);
  void ShowProgress(std::int32_t done, std::int32_t total);
  ServerEntry* Find(core::DevicePos pos);

  JobPort& jobs_;
  Mode mode_;
  TickClock clock_;
  FailureLog failure_;
  std::vector<std::unique_ptr<ServerEntry>> servers_;
  std::int32_t result_ = kResultSucceeded;
  std::string step_text_;
  int percent_ = 0;
  bool torn_down_ = false;
};

}  // namespace lv::ui
