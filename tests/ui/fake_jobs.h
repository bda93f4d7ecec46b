// A scripted job port: jobs finish when the test says, with the result it
// chooses; cancelling a device ends its unfinished jobs with -4.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "lvadmin/core/jobs/op_codes.h"
#include "lvadmin/ui/presenters/job_port.h"

namespace lv::ui::test {

class FakeJobs : public JobPort {
 public:
  core::JobPtr EnqueueJob(core::DevicePos pos, std::uint32_t code, std::int32_t arg1,
                          std::int32_t arg2, bool release, std::optional<std::string> text) override {
    if (refuse) return nullptr;  // the queue has shut down
    auto job = std::make_shared<core::_CMDOBJ>();
    job->pos = pos;
    job->code = code;
    job->arg1 = arg1;
    job->arg2 = arg2;
    job->text = std::move(text);
    if (release) job->Release();
    jobs.push_back(job);
    // Scripted results finish at once.
    auto it = results.find({pos, code});
    if (it != results.end()) {
      job->Finish(it->second);
    } else if (finish_with) {
      job->Finish(*finish_with);
    }
    return job;
  }
  void CancelDeviceJobs(core::DevicePos pos) override {
    cancelled.push_back(pos);
    for (auto& job : jobs) {
      if (job->pos == pos && !job->Done()) job->Finish(core::op::kCancelled);
    }
  }
  bool Restarting(core::DevicePos pos) const override { return restarting.count(pos) != 0; }
  // The operation codes of the jobs asked for, in order; of one device's
  // jobs when pos is given.
  std::vector<std::uint32_t> Codes(std::optional<core::DevicePos> pos = std::nullopt) const {
    std::vector<std::uint32_t> codes;
    for (const core::JobPtr& job : jobs) {
      if (!pos || job->pos == *pos) codes.push_back(job->code);
    }
    return codes;
  }
  void FinishAll(std::int32_t result) {
    for (auto& job : jobs) {
      if (!job->Done()) job->Finish(result);
    }
  }

  std::map<std::pair<core::DevicePos, std::uint32_t>, std::int32_t> results;
  std::optional<std::int32_t> finish_with;  // every unscripted job, when set
  bool refuse = false;  // EnqueueJob gives no job, as after the queue's shutdown
  std::vector<core::JobPtr> jobs;
  std::vector<core::DevicePos> cancelled;
  std::set<core::DevicePos> restarting;  // devices that restart now
};

}  // namespace lv::ui::test
