// The job queue and device workers as the program uses them: the device
// list's sink for new records, the windows' job port, and program end.
#pragma once

#include <memory>

#include "lvadmin/core/devlist/device_jobs.h"
#include "lvadmin/core/devlist/record_store.h"
#include "lvadmin/ui/presenters/job_port.h"

namespace lv::ui {

class JobSystem : public JobPort {
 public:
  virtual core::DeviceJobSink& Sink() = 0;
  // Binds the records and the work record and starts the job queue.
  virtual void Bind(core::RecordStore& store, const core::DeviceSettings& work_record) = 0;
  virtual void SetDebug(bool on) = 0;
  // Drains the queue and stops the workers, each within its bound; the
  // number of workers that did not end in time.
  virtual std::size_t ShutdownWorkers() = 0;
};

// The core's job system over the device-control library.
std::unique_ptr<JobSystem> MakeCoreJobSystem();

}  // namespace lv::ui
