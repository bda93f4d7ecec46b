// The device list and its job system with the real library, against
// devsim devices on loopback (127.0.1.1 upwards): what the job tests and
// the read-list benchmark share.
#pragma once

#include <arpa/inet.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "devsim/engine.h"
#include "devsim/search_record.h"
#include "devsim/start_when_free.h"
#include "devsim/session/session_server.h"
#include "lvadmin/core/devlist/ds_list.h"
#include "lvadmin/core/jobs/device_jobs_system.h"
#include "lvadmin/core/jobs/lvapi_library.h"
#include "lvadmin/core/jobs/operation_lists.h"
#include "lvadmin/core/logs/ds_message.h"
#include "lvadmin/core/logs/mon_message.h"

namespace lvtest {

// Device i of a devsim engine as a search over loopback reports it.
inline _DS_INFO DevsimRecord(const devsim::Engine& engine, int i) {
  return devsim::SearchRecordOf(engine.Devices()[static_cast<std::size_t>(i)]);
}

class DevsimJobs {
 public:
  // The workers call `library` (the real one unless a test wraps it).
  explicit DevsimJobs(std::shared_ptr<lv::core::DeviceLibrary> library = std::make_shared<lv::core::LvapiLibrary>())
      : jobs_(std::move(library), &messages_, &events_) {
    jobs_.Bind(list_.Records(), list_.WorkRecord());
  }
  ~DevsimJobs() {
    jobs_.ShutdownWorkers();
    list_.DetachAll();
    if (sessions_) sessions_->Stop();
    if (engine_) engine_->Stop();
  }
  DevsimJobs(const DevsimJobs&) = delete;
  DevsimJobs& operator=(const DevsimJobs&) = delete;

  // Starts count devices; waits for the port while another run holds it.
  std::string Start(int count) {
    devsim::EngineConfig config;
    config.addresses = devsim::AddressSeries(inet_addr("127.0.1.1"), count);
    std::string error = devsim::StartWhenPortFree(engine_, [&] { return std::make_unique<devsim::Engine>(config); });
    return error;
  }

  // Gives every started device its management sessions (port 4900) with
  // devsim's own restart and flash times; device 0 gets `password`.
  std::string StartSessions(const char* password = "") {
    engine_->ModifySettings(0, [&](devsim::model::DeviceSettings& s) {
      std::memset(s.password, 0, sizeof s.password);
      std::strncpy(s.password, password, sizeof s.password - 1);
      s.kernel.flags = static_cast<std::uint16_t>((s.kernel.flags & ~1u) | (password[0] != 0 ? 1u : 0u));
    });
    devsim::session::SessionOptions options;
    for (int i = 0; i < static_cast<int>(engine_->Devices().size()); ++i) options.devices.push_back(i);
    return devsim::StartWhenPortFree(
        sessions_, [&] { return std::make_unique<devsim::session::SessionServer>(*engine_, options); });
  }

  devsim::Engine& Engine() { return *engine_; }
  devsim::session::SessionServer& Sessions() { return *sessions_; }
  lv::core::TDsList& List() { return list_; }
  lv::core::DeviceJobs& Jobs() { return jobs_; }

  // Device i as a search over loopback reports it.
  _DS_INFO RecordOf(int i) const { return DevsimRecord(*engine_, i); }

  static bool WaitDone(const lv::core::JobPtr& job, int bound_ms = 10000) {
    for (int i = 0; i < bound_ms && !job->Done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return job->Done();
  }

  // Reads the whole configuration of every device (RunLists).
  std::vector<std::uint32_t> RunReadLists(const std::vector<lv::core::DevicePos>& positions) {
    std::vector<std::vector<lv::core::ListedOperation>> lists(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
      Collect collect(lists[i]);
      lv::core::QueueGetConfigOps(collect, positions[i], list_.Records().At(positions[i])->settings);
    }
    return RunLists(lists);
  }
  std::vector<std::uint32_t> RunReadList(lv::core::DevicePos pos) { return RunReadLists({pos}); }
  // The number of operations of the device's configuration read list.
  std::size_t ReadListLength(lv::core::DevicePos pos) {
    std::vector<lv::core::ListedOperation> ops;
    Collect collect(ops);
    lv::core::QueueGetConfigOps(collect, pos, list_.Records().At(pos)->settings);
    return ops.size();
  }

  // Writes the groups `tags` from the work record to the device, compared
  // with the device's own record, through the whole write list (RunLists).
  std::vector<std::uint32_t> RunWriteList(lv::core::DevicePos pos, const std::vector<int>& tags) {
    std::vector<lv::core::ListedOperation> ops;
    Collect collect(ops);
    lv::core::QueueSetConfigOps(collect, pos, list_.WorkRecord(), tags, list_.Records().At(pos)->settings);
    return RunLists({ops});
  }

  // Runs operation lists as the progress window does: each device's
  // operations one after another, the devices side by side, a device's
  // list ending at its first failure. Returns the codes that failed (one
  // per failed device).
  std::vector<std::uint32_t> RunLists(const std::vector<std::vector<lv::core::ListedOperation>>& lists) {
    struct Device {
      std::vector<lv::core::ListedOperation> ops;
      std::size_t next = 0;
      lv::core::JobPtr running;
    };
    std::vector<Device> devices(lists.size());
    for (std::size_t i = 0; i < lists.size(); ++i) devices[i].ops = lists[i];
    std::vector<std::uint32_t> failed;
    for (std::size_t busy = devices.size(); busy > 0;) {
      busy = 0;
      for (Device& d : devices) {
        if (d.running && !d.running->Done()) {
          ++busy;
          continue;
        }
        if (d.running) {
          d.running->Release();
          if (d.running->Result() != 1) {
            failed.push_back(d.running->code);
            d.next = d.ops.size();
          }
          d.running.reset();
        }
        if (d.next >= d.ops.size()) continue;
        const lv::core::ListedOperation& op = d.ops[d.next++];
        d.running = jobs_.EnqueueJob(op.pos, op.code, op.arg1, op.arg2, false, op.text);
        ++busy;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return failed;
  }

  // Runs one operation and waits for it; its result (0 when it never ended).
  std::int32_t Run(lv::core::DevicePos pos, std::uint32_t code, std::int32_t arg1 = 0, std::int32_t arg2 = 0,
                   std::optional<std::string> text = {}) {
    lv::core::JobPtr job = jobs_.EnqueueJob(pos, code, arg1, arg2, false, std::move(text));
    bool done = WaitDone(job);
    job->Release();
    return done ? job->Result() : 0;
  }

 private:
  struct Collect : lv::core::OperationListTarget {
    explicit Collect(std::vector<lv::core::ListedOperation>& ops) : ops(ops) {}
    void AddDevice(lv::core::DevicePos) override {}
    void AddOperation(const lv::core::ListedOperation& e) override { ops.push_back(e); }
    std::vector<lv::core::ListedOperation>& ops;
  };

  std::unique_ptr<devsim::Engine> engine_;
  std::unique_ptr<devsim::session::SessionServer> sessions_;
  lv::core::MessageTexts texts_{"/nonexistent"};
  lv::core::ProgramSettings switches_;
  lv::core::TDsMessage messages_{texts_};
  lv::core::TMonMessage events_{switches_, texts_};
  lv::core::DeviceJobs jobs_;
  lv::core::TDsList list_{&jobs_};
};

}  // namespace lvtest
