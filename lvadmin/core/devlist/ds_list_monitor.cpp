// The monitor lists, the Port Monitor rows and the log device.
#include <algorithm>

#include "lvadmin/core/devices/model_table.h"
#include "lvadmin/core/devlist/ds_list.h"
#include "platform/os/clock.h"

namespace lv::core {

// Matches by reach address only and skips the -1 entries that removal leaves, so a removed device
// no longer counts as monitored.
bool TDsList::ListHasReach(const std::vector<DevicePos>& list, std::uint32_t reach) const {
  for (DevicePos pos : list) {
    if (pos >= 0 && records_.InfoAt(pos).reach_ip == reach) return true;
  }
  return false;
}

bool TDsList::IsMonitored(const _DS_INFO& info) const { return ListHasReach(monitor_, info.reach_ip); }

bool TDsList::IsPortMonitored(const _DS_INFO& info) const {
  return ListHasReach(port_monitor_, info.reach_ip);
}

// Appends without checking for an existing entry; a device added twice appears twice.
DevicePos TDsList::AddMonitoredDevice(const _DS_INFO& info) {
  DevicePos pos = records_.FindOrAddDevice(info).pos;
  monitor_.push_back(pos);
  return pos;
}

DevicePos TDsList::AddPortMonitoredDevice(const _DS_INFO& info) {
  DevicePos pos = records_.FindOrAddDevice(info).pos;
  port_monitor_.push_back(pos);
  // The list's length after the push: for example, the third device added gives its rows
  // list_number 3.
  auto list_number = static_cast<std::int32_t>(port_monitor_.size());
  // One row per port, capped at kMaxPorts; an unknown model has port count 0 and gets no rows, and
  // each model in the current table adds one row.
  std::int32_t ports = std::min(ModelPortCount(info.dev_id, info.dev_type), kMaxPorts);
  for (std::int32_t port = 0; port < ports; ++port) {
    port_rows_.push_back(std::make_unique<PortMonitorRow>(PortMonitorRow{list_number, pos, port}));
  }
  return pos;
}

void TDsList::RemoveMonitoredDevice(std::size_t i) {
  // Entries become -1 rather than being erased, so the indices the view holds stay valid until
  // PurgeMonitoredDevices.
  if (i >= monitor_.size() || monitor_[i] < 0) return;
  if (DeviceRecord* record = records_.At(monitor_[i])) record->runtime.server_monitored = 0;
  if (jobs_) jobs_->CancelDeviceJobs(monitor_[i]);
  monitor_[i] = -1;
}

// Drops every entry that RemoveMonitoredDevice marked -1; the indices of later entries shift after
// this.
void TDsList::PurgeMonitoredDevices() { std::erase(monitor_, -1); }

void TDsList::RemovePortMonitorEntry(std::size_t row) {
  if (row >= port_rows_.size()) return;
  PortMonitorRow& entry = *port_rows_[row];
  // The row is only flagged here; it stays in port_rows_ until PurgePortMonitorEntries.
  entry.removed = 1;
  if (jobs_) jobs_->CancelDeviceJobs(entry.pos);
  if (DeviceRecord* record = records_.At(entry.pos)) record->runtime.port_monitored = 0;
  // Every occurrence of the row's device in port_monitor_ becomes -1, so the purge drops all rows
  // of that device, not only this one.
  std::replace(port_monitor_.begin(), port_monitor_.end(), entry.pos, -1);
}

void TDsList::PurgePortMonitorEntries() {
  // A row stays only while its device's position is still present in port_monitor_.
  std::erase_if(port_rows_, [this](const std::unique_ptr<PortMonitorRow>& row) {
    return std::find(port_monitor_.begin(), port_monitor_.end(), row->pos) == port_monitor_.end();
  });
  std::erase(port_monitor_, -1);
}

DeviceRecord* TDsList::MonitoredDevice(std::size_t i) const {
  return i < monitor_.size() ? records_.At(monitor_[i]) : nullptr;
}

DeviceRecord* TDsList::PortMonitoredDevice(std::size_t i) const {
  return i < port_monitor_.size() ? records_.At(port_monitor_[i]) : nullptr;
}

void TDsList::StartMonitor(DeviceRecord& record) { StartServerMonitoring(record); }

void StartServerMonitoring(DeviceRecord& record) {
  // The flag is set before the lock is taken; the figures below are reset under the record lock
  // that guards them.
  record.runtime.server_monitored = 1;
  std::uint32_t now = lv::os::TickCount();
  std::lock_guard<std::mutex> guard(record.runtime.lock);
  MonitorFigures& m = record.runtime.monitor;
  m.last_server_alive = 1;
  // All three ticks start at the same now, so elapsed time is measured from this call.
  m.server_tick_last = m.server_tick_previous = m.server_tick_start = now;
  m.server_samples = 0;
}

void TDsList::StartPortMonitor(DeviceRecord& record) { StartPortMonitoring(record); }

void StartPortMonitoring(DeviceRecord& record) {
  record.runtime.port_monitored = 1;
  std::uint32_t now = lv::os::TickCount();
  std::lock_guard<std::mutex> guard(record.runtime.lock);
  MonitorFigures& m = record.runtime.monitor;
  for (int k = 0; k < kMaxPorts; ++k) {
    m.last_port_alive[k] = 1;
    m.port_samples[k] = 0;
  }
  m.port_tick_last = m.port_tick_previous = m.port_tick_start = now;
  // Counters, rates and totals are zeroed for all kMaxPorts ports, whatever the model's port
  // count.
  std::fill(&m.counters[0][0], &m.counters[0][0] + kMaxPorts * 4, 0u);
  std::fill(&m.previous_counters[0][0], &m.previous_counters[0][0] + kMaxPorts * 4, 0u);
  std::fill(&m.start_counters[0][0], &m.start_counters[0][0] + kMaxPorts * 4, 0u);
  for (float* rates : {m.average_rate_a, m.average_rate_b, m.current_rate_a, m.current_rate_b}) {
    std::fill(rates, rates + kMaxPorts, 0.0f);
  }
  std::fill(m.total_a, m.total_a + kMaxPorts, 0u);
  std::fill(m.total_b, m.total_b + kMaxPorts, 0u);
}

void TDsList::SetLogDevice(const _DS_INFO& info) {
  // Only one device holds a log buffer, so the previous device's buffer is freed first.
  ClearLogDevice();
  DevicePos pos = records_.FindOrAddDevice(info).pos;
  log_device_ = pos;
  DeviceRecord* record = records_.At(pos);
  std::lock_guard<std::mutex> guard(record->runtime.lock);
  // A fresh 64 KiB buffer with length 0, made under the record lock that guards the log.
  record->runtime.log = std::make_unique<DeviceLogBuffer>();
}

void TDsList::ClearLogDevice() {
  if (!log_device_) return;
  if (DeviceRecord* record = records_.At(*log_device_)) {
    std::lock_guard<std::mutex> guard(record->runtime.lock);
    // The buffer is freed under the record lock; when the store no longer has the record, only the
    // position is forgotten.
    record->runtime.log.reset();
  }
  log_device_.reset();
}

}  // namespace lv::core
