// TDsList: the administrator's one device list.
//
// It owns the device records (record_store.h) and the lists of positions
// the views show: managed devices, search results, Server Monitor and Port
// Monitor (with their rows), the log device and the IP-location reports,
// plus the work record from which every write operation takes its values.
// It starts and stops searches and merges their results.
//
// Threads: the search thread adds search results and records while the GUI
// thread reads them; the search-result list is guarded and read through
// FoundCount/FoundIndexAt/FoundDsInfo/FoundSnapshot. Everything else here
// (managed list, monitor lists, rows, log device, IP reports, the work
// record, starting and stopping searches) belongs to the GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "lvadmin/core/devices/device_record.h"
#include "lvadmin/core/devlist/device_jobs.h"
#include "lvadmin/core/devlist/enum_thread.h"
#include "lvadmin/core/devlist/ip_reports.h"
#include "lvadmin/core/devlist/record_store.h"

namespace lv::core {

// A search keeps at most this many results.
inline constexpr std::size_t kMaxSearchResults = 512;
inline constexpr std::uint32_t kBroadcastTarget = 0xFFFFFFFFu;

// One monitored serial port of the Port Monitor view.
struct PortMonitorRow {
  std::int32_t list_number;  // Port Monitor list length right after its device was added
  DevicePos pos;
  std::int32_t port;  // from 0
  std::uint8_t removed = 0;
  std::uint8_t shown = 1;
  std::uint8_t checked = 1;  // the row's check mark: the port is polled (the view mirrors it)
};

// Starts the Server Monitor's or the Port Monitor's figures of a record.
void StartServerMonitoring(DeviceRecord& record);
void StartPortMonitoring(DeviceRecord& record);

class TDsList {
 public:
  // jobs receives the workers and internal jobs of the records; null until
  // the job queue exists (nothing is queued then).
  explicit TDsList(DeviceJobSink* jobs = nullptr);
  ~TDsList();  // stops and joins a running search
  TDsList(const TDsList&) = delete;
  TDsList& operator=(const TDsList&) = delete;

  RecordStore& Records() { return records_; }
  const RecordStore& Records() const { return records_; }
  FindOrAddResult FindOrAddDevice(const _DS_INFO& info) { return records_.FindOrAddDevice(info); }
  DeviceSettings& WorkRecord() { return *work_record_; }

  // --- Search ---------------------------------------------------------
  // Empties the search results and starts a search of target (all ones:
  // broadcast, which first drops the unmanaged devices). A search still
  // running is told to stop; the new one starts once it has ended, which
  // SearchFinished notices. Never blocks.
  void StartSearch(std::uint32_t target);
  // Tells the running search to stop; a search waiting to start is dropped.
  void StopSearch();
  // True when no search runs or waits; polled by the search window.
  bool SearchFinished();
  // Stops a running search and waits for its thread (program end).
  void ShutdownSearch();

  // The search callback's work for one report of a run (null: end of a
  // round). Returns 0 to end the search.
  int HandleSearchResult(const SearchRun& run, const _DS_INFO* info);
  // Adds reports of the run whose token is given; ignored for a stale run.
  std::size_t AddFoundDevices(std::uint64_t token, const _DS_INFO* infos, std::size_t count);
  std::uint64_t CurrentSearchToken() const;

  std::size_t ClearFoundList();
  std::size_t FoundCount() const;
  DevicePos FoundIndexAt(std::size_t i) const;  // -1 past the end
  _DS_INFO FoundDsInfo(std::size_t i) const;
  std::vector<DevicePos> FoundSnapshot() const;

  std::size_t MergeFoundDevices(bool keep);
  std::size_t DropUnmanagedDevices();

  // --- Managed list ---------------------------------------------------
  std::size_t ManagedCount() const { return managed_.size(); }
  DevicePos ManagedIndexAt(std::size_t i) const;
  DeviceRecord* ManagedDevice(std::size_t i) const;
  const std::vector<DevicePos>& ManagedList() const { return managed_; }
  void ClearManagedList() { managed_.clear(); }

  // --- Server Monitor and Port Monitor ------------------------------
  bool IsMonitored(const _DS_INFO& info) const;
  bool IsPortMonitored(const _DS_INFO& info) const;
  DevicePos AddMonitoredDevice(const _DS_INFO& info);
  DevicePos AddPortMonitoredDevice(const _DS_INFO& info);
  void RemoveMonitoredDevice(std::size_t i);
  void PurgeMonitoredDevices();
  void RemovePortMonitorEntry(std::size_t row);
  void PurgePortMonitorEntries();
  DeviceRecord* MonitoredDevice(std::size_t i) const;      // null for a removed entry
  DeviceRecord* PortMonitoredDevice(std::size_t i) const;  // null for a removed entry
  const std::vector<DevicePos>& MonitorList() const { return monitor_; }
  const std::vector<DevicePos>& PortMonitorList() const { return port_monitor_; }
  const std::vector<std::unique_ptr<PortMonitorRow>>& PortMonitorRows() const {
    return port_rows_;
  }
  void StartMonitor(DeviceRecord& record);
  void StartPortMonitor(DeviceRecord& record);
  void ClearMonitorList() { monitor_.clear(); }
  void ClearPortMonitorList() { port_monitor_.clear(); }
  void ClearPortMonitorEntries() { port_rows_.clear(); }

  // --- Log device -----------------------------------------------------
  void SetLogDevice(const _DS_INFO& info);
  void ClearLogDevice();
  std::optional<DevicePos> LogDevice() const { return log_device_; }

  // --- IP-location reports ------------------------------------------
  IpReportList& IpReports() { return ip_reports_; }
  AddIpReportResult AddIpReport(const std::uint8_t (&report)[kIpReportBytes]) {
    return ip_reports_.AddIpReport(report);
  }

  // --- Program end ----------------------------------------------------
  // Detaches every attached record from the library (dsc_Detach unless a
  // function is given) and frees the records. Call after the workers have
  // stopped.
  void DetachAll(const std::function<void(std::int32_t)>& detach = {});

 private:
  void LaunchPending();
  void SetKept(DevicePos pos, bool keep);
  bool ListHasReach(const std::vector<DevicePos>& list, std::uint32_t reach) const;

  DeviceJobSink* jobs_;
  RecordStore records_;
  std::unique_ptr<DeviceSettings> work_record_;
  std::vector<DevicePos> managed_;

  mutable std::mutex found_mutex_;
  std::vector<DevicePos> found_;
  std::uint64_t found_token_ = 0;

  std::unique_ptr<TEnumThread> search_thread_;
  std::shared_ptr<SearchRun> pending_run_;

  std::vector<DevicePos> monitor_;
  std::vector<DevicePos> port_monitor_;
  std::vector<std::unique_ptr<PortMonitorRow>> port_rows_;
  std::optional<DevicePos> log_device_;
  IpReportList ip_reports_;
};

}  // namespace lv::core
