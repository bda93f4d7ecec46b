// The seam through which the device list hands work to the job queue and
// the device workers. The job queue implements it; until it exists, tests
// record what is queued.
#pragma once

#include <cstdint>
#include <memory>

#include "lvadmin/core/devices/device_record.h"

namespace lv::core {

// Internal operation codes the device list queues.
inline constexpr std::uint32_t kOpAttach = 0x8f1;            // arg1: new reach address or 0
inline constexpr std::uint32_t kOpDetach = 0x8f2;
inline constexpr std::uint32_t kOpRegisterProgress = 0x8f3;

class DeviceJobSink {
 public:
  virtual ~DeviceJobSink() = default;
  // A new record exists at pos: make and start its worker (may be null).
  // Called with the record store locked; must not call back into the list.
  virtual std::unique_ptr<RecordWorker> CreateWorker(DevicePos pos) = 0;
  // Queues an operation with the release flag set: nobody waits for it.
  // Called with the record store locked; must not call back into the list.
  virtual void QueueReleased(DevicePos pos, std::uint32_t code, std::int32_t arg1) = 0;
  // Cancels the device's queued and running jobs.
  virtual void CancelDeviceJobs(DevicePos pos) = 0;
};

}  // namespace lv::core
