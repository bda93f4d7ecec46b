/*
 * Builds the core from the switches and a job system, and exposes each step of the core's close
 * separately. Shutdown runs the whole close sequence at most once, guarded by the flag that
 * DisableLogs sets. The file also removes every stored COM mapping for the /remove switch.
 */
#include "lvadmin/ui/app/program_core.h"

#include <vector>

#include "lvadmin/commap/com_store.h"
#include "lvadmin/commap/mapping_diff.h"
#include "lvadmin/core/shared/platform_family.h"

namespace lv::ui {

ProgramCore::ProgramCore(const StartSwitches& switches, std::unique_ptr<JobSystem> jobs)
    : switches_(switches), jobs_(std::move(jobs)) {
  // The list must exist before Bind, because Bind takes its records and its work record. The list
  // in turn gets the job system's sink for new records.
  list_ = std::make_unique<core::TDsList>(&jobs_->Sink());
  jobs_->Bind(list_->Records(), list_->WorkRecord());
  jobs_->SetDebug(switches_.debug);
}

ProgramCore::~ProgramCore() { Shutdown(); }

bool ProgramCore::ComMappingChanged() const {
  // The const_cast serves only to take the mapping lock, which the lists hand out non-const. The
  // comparison runs under that lock so that both lists are read in one consistent state.
  auto& com = const_cast<commap::ComMappingLists&>(com_);
  std::lock_guard<std::mutex> lock(com.MappingLock());
  return commap::ComMappingChanged(com.Committed(), com.Working());
}

void ProgramCore::Shutdown() {
  if (!shut_down_) RunCoreShutdown(*this);
}

void ProgramCore::DisableLogs() {
  // The flag is set first, so any later Shutdown, including the one in the destructor, does
  // nothing.
  shut_down_ = true;
  Messages().SetEnabled(false);
  Events().SetEnabled(false);
}

void ProgramCore::ClearLogs() {
  Messages().Clear();
  Events().Clear();
}

void ProgramCore::FreeComTables() {
  com_.ClearComMapping(true);
  com_.ClearComMapping(false);
  com_.ClearComViewRows();
}

std::size_t ProgramCore::ShutdownWorkers() {
  list_->ShutdownSearch();
  abandoned_ = jobs_->ShutdownWorkers();
  return abandoned_;
}

void ProgramCore::ClearLogDevice() { list_->ClearLogDevice(); }

void ProgramCore::DetachAll() { list_->DetachAll(); }

void ProgramCore::EmptyLists() {
  list_->ClearFoundList();
  list_->ClearManagedList();
  list_->ClearMonitorList();
  list_->ClearPortMonitorList();
  list_->ClearPortMonitorEntries();
  list_->IpReports().ClearIpReports();
}

bool RemoveAllComMappings(std::string* reason) {
  commap::CoreModelLookup models;
  std::vector<_SVRCOMINFO> previous(commap::kMaxStoredServers);
  const int count = commap::ReadComMapping(previous, models);
  // A negative count from the read is treated as no previous mappings.
  previous.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  const commap::StoreResult result = commap::WriteComMapping({}, previous);
  if (!result.ok() && reason != nullptr) *reason = result.detail;
  // No request goes to the driver; on the 9x family the system's COM port
  // list is refreshed (a missing Zur32.dll is not reported here).
  if (result.ok() && core::OsClass() == 1) core::RefreshComPorts();
  return result.ok();
}

}  // namespace lv::ui
