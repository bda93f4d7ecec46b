// How the windows hand device operations to the job queue: submit, then
// poll the job's done byte and result, then release it; cancel a device's
// queued and running jobs. The program plugs in the core's job system;
// tests plug in a scripted queue.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "lvadmin/core/jobs/cmd_obj.h"

namespace lv::ui {

class JobPort {
 public:
  virtual ~JobPort() = default;
  virtual core::JobPtr EnqueueJob(core::DevicePos pos, std::uint32_t code, std::int32_t arg1,
                                  std::int32_t arg2, bool release,
                                  std::optional<std::string> text) = 0;
  virtual void CancelDeviceJobs(core::DevicePos pos) = 0;
  // The device saved its settings and restarts: it has not answered since
  // and its restart time has not passed.
  virtual bool Restarting(core::DevicePos) const { return false; }
};

// Modal results of the progress windows.
inline constexpr int kResultFailed = 1;     // at least one operation failed
inline constexpr int kResultSucceeded = 2;  // every operation succeeded or was cancelled (-4)
inline constexpr int kResultCancelled = 3;  // the user pressed Cancel (or closed the window)
inline constexpr int kResultSearchStopped = 6;  // the search window's Stop

}  // namespace lv::ui
