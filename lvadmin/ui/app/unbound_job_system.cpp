// The job system of a build whose core has no job queue yet: every job
// ends at once as not reached (never as a success), so searches still list
// and merge devices while device operations report their failure.
#include <atomic>

#include "lvadmin/core/jobs/device_library.h"
#include "lvadmin/ui/app/job_system.h"

namespace lv::ui {
namespace {

class UnboundJobSystem final : public JobSystem, public core::DeviceJobSink {
 public:
  core::JobPtr EnqueueJob(core::DevicePos pos, std::uint32_t code, std::int32_t arg1,
                          std::int32_t arg2, bool, std::optional<std::string> text) override {
    auto job = std::make_shared<core::_CMDOBJ>();
    job->sequence = next_++;
    job->pos = pos;
    job->code = code;
    job->arg1 = arg1;
    job->arg2 = arg2;
    job->text = std::move(text);
    job->Finish(core::kLibraryUnbound);
    return job;
  }
  void CancelDeviceJobs(core::DevicePos) override {}
  core::DeviceJobSink& Sink() override { return *this; }
  void Bind(core::RecordStore&, const core::DeviceSettings&) override {}
  void SetDebug(bool) override {}
  std::size_t ShutdownWorkers() override { return 0; }

  std::unique_ptr<core::RecordWorker> CreateWorker(core::DevicePos) override { return nullptr; }
  void QueueReleased(core::DevicePos, std::uint32_t, std::int32_t) override {}

 private:
  std::atomic<std::uint32_t> next_{0};
};

}  // namespace

std::unique_ptr<JobSystem> MakeCoreJobSystem() { return std::make_unique<UnboundJobSystem>(); }

}  // namespace lv::ui
