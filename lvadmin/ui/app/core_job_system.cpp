// The program's job system: the core's job queue and device workers over
// the device-control library.
#include "lvadmin/core/devices/device_layouts.h"
#include "lvadmin/core/jobs/device_jobs_system.h"
#include "lvadmin/core/jobs/lvapi_library.h"
#include "lvadmin/ui/app/job_system.h"
#include "platform/os/clock.h"

namespace lv::ui {
namespace {

// Adapts core::DeviceJobs to the JobSystem interface. Most calls are forwarded; the class keeps
// the record store pointer itself for the restart check.
class CoreJobSystem final : public JobSystem {
 public:
  // At construction the device jobs get their own shared device-control library object.
  CoreJobSystem() : jobs_(std::make_shared<core::LvapiLibrary>()) {}
  core::JobPtr EnqueueJob(core::DevicePos pos, std::uint32_t code, std::int32_t arg1,
                          std::int32_t arg2, bool release, std::optional<std::string> text) override {
    return jobs_.EnqueueJob(pos, code, arg1, arg2, release, std::move(text));
  }
  void CancelDeviceJobs(core::DevicePos pos) override { jobs_.CancelDeviceJobs(pos); }
  // Before Bind the store is null, so every position reads as not restarting. A position with no
  // record also reads as not restarting.
  bool Restarting(core::DevicePos pos) const override {
    const core::DeviceRecord* record = store_ != nullptr ? store_->At(pos) : nullptr;
    return record != nullptr && core::IsRestarting(*record, lv::os::TickCount());
  }
  core::DeviceJobSink& Sink() override { return jobs_; }
  void Bind(core::RecordStore& store, const core::DeviceSettings& work) override {
    store_ = &store;
    jobs_.Bind(store, work);
  }
  void SetDebug(bool on) override { jobs_.SetDebug(on); }
  // Of the shutdown result, only the count of abandoned workers is passed on.
  std::size_t ShutdownWorkers() override { return jobs_.ShutdownWorkers().abandoned; }

 private:
  core::DeviceJobs jobs_;
  core::RecordStore* store_ = nullptr;
};

}  // namespace

std::unique_ptr<JobSystem> MakeCoreJobSystem() { return std::make_unique<CoreJobSystem>(); }

}  // namespace lv::ui
