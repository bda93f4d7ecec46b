/*
 * Runs one monitor view, the Server Monitor or the Port Monitor as chosen by kind_, over the
 * device list, job queue and settings passed in MonitorServices. Fill puts the monitored targets
 * into the view as rows whose data is an index into the kind's target list, and Refresh rebuilds
 * the displayed rows and the rows_ cache that sorting and check clicks read. Each timer Tick
 * records poll times or check states, queues the poll jobs its plan asks for and redraws. Go,
 * Stop, Add, Remove, the COM import and Settings change the targets or settings and then refill or
 * restart the polling.
 */
#include "lvadmin/ui/presenters/monitor_controller.h"

#include <mutex>

#include "lvadmin/core/shared/address_text.h"
#include "lvadmin/ui/presenters/main_actions.h"
#include "platform/os/clock.h"

namespace lv::ui {
namespace {
// The period stored when the Settings dialog's period text does not parse as a number.
constexpr std::int32_t kPeriodWhenNotANumber = 3;

bool IsServer(MonitorKind kind) { return kind == MonitorKind::kServerMonitor; }
}  // namespace

MonitorController::MonitorController(MonitorKind kind, MonitorServices services, MonitorRowsView& view,
                                     MonitorTimer& timer)
    : kind_(kind), s_(services), view_(view), timer_(timer) {}

// The accessors pick the kind's own setting; the non-const ones return references so that Settings
// can write back through them.
std::vector<std::int32_t>& MonitorController::ItemList() {
  return IsServer(kind_) ? s_.settings.SvrMonItems : s_.settings.PortMonItems;
}

const std::vector<std::int32_t>& MonitorController::Items() const {
  return IsServer(kind_) ? s_.settings.SvrMonItems : s_.settings.PortMonItems;
}

std::int32_t& MonitorController::PeriodSetting() {
  return IsServer(kind_) ? s_.settings.SvrMonPeriod : s_.settings.PortMonPeriod;
}

std::int32_t MonitorController::Period() const {
  return IsServer(kind_) ? s_.settings.SvrMonPeriod : s_.settings.PortMonPeriod;
}

bool& MonitorController::SaveListSetting() {
  return IsServer(kind_) ? s_.settings.SaveMonList : s_.settings.SavePortMonList;
}

std::atomic<bool>& MonitorController::AliveLogSetting() {
  return IsServer(kind_) ? s_.settings.SvrMonAliveLog : s_.settings.PortMonAliveLog;
}

// Row data indexes MonitorList for the server kind and PortMonitorRows for the port kind; a
// negative or out-of-range index gives -1.
core::DevicePos MonitorController::TargetPos(int data) const {
  const auto index = static_cast<std::size_t>(data);
  if (data < 0) return -1;
  if (IsServer(kind_)) {
    const auto& targets = s_.list.MonitorList();
    return index < targets.size() ? targets[index] : -1;
  }
  const auto& rows = s_.list.PortMonitorRows();
  return index < rows.size() ? rows[index]->pos : -1;
}

core::DeviceRecord* MonitorController::TargetRecord(int data) const {
  const core::DevicePos pos = TargetPos(data);
  return pos < 0 ? nullptr : s_.list.Records().At(pos);
}

void MonitorController::ShowColumns() {
  view_.ShowColumns(IsServer(kind_) ? ServerMonitorColumns(Items()) : PortMonitorColumns(Items()));
}

// The loop stops at the first target whose record is missing, so no target after it is shown.
// Server rows always start ticked; port rows take the entry's stored checked flag.
void MonitorController::Fill() {
  std::vector<MonitorViewRow> rows;
  if (IsServer(kind_)) {
    const auto& targets = s_.list.MonitorList();
    for (std::size_t i = 0; i < targets.size(); ++i) {
      if (s_.list.Records().At(targets[i]) == nullptr) break;
      rows.push_back({static_cast<int>(i), true, false});
    }
  } else {
    const auto& port_rows = s_.list.PortMonitorRows();
    for (std::size_t i = 0; i < port_rows.size(); ++i) {
      if (s_.list.Records().At(port_rows[i]->pos) == nullptr) break;
      rows.push_back({static_cast<int>(i), port_rows[i]->checked != 0, false});
    }
  }
  view_.SetRows(rows);
  Refresh();
}

// rows_ is cleared and rebuilt on every call, so a row that builds no MonitorRow is neither
// written nor cached, and Compare then orders it by its data value.
void MonitorController::Refresh() {
  const ComMappingSnapshot com = ComMappingSnapshot::Take(s_.com);
  const MonitorRowSources sources{s_.list, s_.texts, com};
  shown_ = ShownItems(kind_, Items());
  const std::vector<std::int32_t>& shown = shown_;
  const bool running = Running();
  rows_.clear();
  std::vector<MonitorRow> written;
  for (const MonitorViewRow& view_row : view_.Rows()) {
    const auto index = static_cast<std::size_t>(view_row.data);
    std::optional<MonitorRow> row = IsServer(kind_) ? BuildServerRow(sources, shown, index, running)
                                                    : BuildPortRow(sources, shown, index, running);
    if (!row) continue;
    rows_[row->data] = *row;
    written.push_back(std::move(*row));
  }
  view_.WriteRows(written);
}

void MonitorController::Queue(const std::vector<MonitorPoll>& plan) {
  for (const MonitorPoll& poll : plan) s_.jobs.EnqueueJob(poll.pos, poll.code, poll.arg1, 0, true, std::nullopt);
}

// The server branch shifts each record's last tick into the previous one under the record's lock
// before the poll is queued. The port branch copies the view's tick into the entry before
// planning, and unticked rows still go into the plan with checked false.
void MonitorController::Tick() {
  const std::vector<MonitorViewRow> rows = view_.Rows();
  if (IsServer(kind_)) {
    std::vector<core::DevicePos> targets;
    const std::uint32_t now = lv::os::TickCount();
    for (const MonitorViewRow& row : rows) {
      core::DeviceRecord* record = TargetRecord(row.data);
      if (record == nullptr) continue;
      {
        std::lock_guard<std::mutex> guard(record->runtime.lock);
        core::MonitorFigures& m = record->runtime.monitor;
        m.server_tick_previous = m.server_tick_last;
        m.server_tick_last = now;
      }
      targets.push_back(TargetPos(row.data));
    }
    Queue(ServerPollPlan(Items(), targets));
  } else {
    std::vector<PortPollRow> polled;
    const auto& port_rows = s_.list.PortMonitorRows();
    for (const MonitorViewRow& row : rows) {
      const auto index = static_cast<std::size_t>(row.data);
      if (row.data < 0 || index >= port_rows.size()) continue;
      core::PortMonitorRow& entry = *port_rows[index];
      entry.checked = row.checked ? 1 : 0;
      if (s_.list.Records().At(entry.pos) == nullptr) continue;
      polled.push_back({entry.pos, entry.port, row.checked});
    }
    Queue(PortPollPlan(Items(), polled));
  }
  Refresh();
  // This restores the period's interval after the short interval StartPolling sets.
  timer_.SetInterval(core::MonitorTimerInterval(Period()));
}

void MonitorController::StartTarget(core::DevicePos pos) {
  core::DeviceRecord* record = s_.list.Records().At(pos);
  if (record == nullptr) return;
  if (IsServer(kind_)) {
    s_.list.StartMonitor(*record);
  } else {
    s_.list.StartPortMonitor(*record);
  }
}

// Tick sets the period's interval, so it is set back to kMonitorSecondPoll after it; the tick that
// then follows sets the period again.
void MonitorController::StartPolling() {
  // The timer runs while the first tick draws the rows, which then show
  // their running colours; the second poll follows 500 ms after it.
  timer_.SetInterval(kMonitorSecondPoll);
  timer_.Start();
  Tick();
  timer_.SetInterval(kMonitorSecondPoll);
}

// Only while the monitor runs: the timer is stopped so that no tick interleaves with starting the
// new targets, and polling then restarts with an immediate tick.
void MonitorController::StartAdded(const std::vector<core::DevicePos>& added) {
  if (!Running() || added.empty()) return;
  timer_.Stop();
  for (core::DevicePos pos : added) StartTarget(pos);
  StartPolling();
}

// Server targets are started from the view's rows, port targets from every valid entry of
// PortMonitorList; the log entry is added only after polling has started.
void MonitorController::Go() {
  if (Running()) return;
  const std::vector<MonitorViewRow> rows = view_.Rows();
  if (rows.empty()) return;
  if (IsServer(kind_)) {
    for (const MonitorViewRow& row : rows) StartTarget(TargetPos(row.data));
  } else {
    for (core::DevicePos pos : s_.list.PortMonitorList()) {
      if (pos >= 0) StartTarget(pos);
    }
  }
  StartPolling();
  s_.log.AddMessage(IsServer(kind_) ? kMsgMonitorStarted : kMsgPortMonitorStarted);
}

// Pending jobs of each target are cancelled and its monitored flag cleared, and Refresh then
// redraws the rows with Running() reporting false.
void MonitorController::Stop() {
  timer_.Stop();
  if (IsServer(kind_)) {
    for (const MonitorViewRow& row : view_.Rows()) {
      const core::DevicePos pos = TargetPos(row.data);
      core::DeviceRecord* record = pos < 0 ? nullptr : s_.list.Records().At(pos);
      if (record == nullptr) continue;
      s_.jobs.CancelDeviceJobs(pos);
      record->runtime.server_monitored = 0;
    }
  } else {
    for (core::DevicePos pos : s_.list.PortMonitorList()) {
      core::DeviceRecord* record = pos < 0 ? nullptr : s_.list.Records().At(pos);
      if (record == nullptr) continue;
      s_.jobs.CancelDeviceJobs(pos);
      record->runtime.port_monitored = 0;
    }
  }
  Refresh();
  s_.log.AddMessage(IsServer(kind_) ? kMsgMonitorStopped : kMsgPortMonitorStopped);
}

// Fill runs before StartAdded, so the new rows are already in the view when the restarted polling
// ticks; added devices with a negative position are not started.
void MonitorController::Add() {
  const AddDevicesOutcome outcome = s_.add_dialog.RunAddDevices(AddDevicesMode::kMonitor, kind_);
  if (!outcome.ok) return;
  Fill();
  std::vector<core::DevicePos> added;
  for (const AddedDevice& device : outcome.added) {
    if (device.pos >= 0) added.push_back(device.pos);
  }
  StartAdded(added);
}

// was_running is read before the timer stops, and the timer restarts only if it had been running.
// The purge runs once, after every selected row's index has been passed to the remove call.
void MonitorController::Remove() {
  const bool was_running = Running();
  timer_.Stop();
  for (const MonitorViewRow& row : view_.Rows()) {
    if (!row.selected || row.data < 0) continue;
    if (IsServer(kind_)) {
      s_.list.RemoveMonitoredDevice(static_cast<std::size_t>(row.data));
    } else {
      s_.list.RemovePortMonitorEntry(static_cast<std::size_t>(row.data));
    }
  }
  if (IsServer(kind_)) {
    s_.list.PurgeMonitoredDevices();
  } else {
    s_.list.PurgePortMonitorEntries();
  }
  if (was_running) timer_.Start();
  Fill();
}

void MonitorController::LoadConfiguredComPorts() {
  // The entries are copied first: the boxes below run an event loop in
  // which the rows are read again under the mapping lock.
  std::vector<_DS_INFO> servers;
  {
    std::lock_guard<std::mutex> guard(s_.com.MappingLock());
    for (const auto& entry : s_.com.Committed()) {
      _DS_INFO info{};
      info.dev_id = entry->info.dev_id;
      info.dev_type = entry->info.dev_type;
      info.flags = 1;  // found by unicast
      info.reach_ip = entry->info.reach_ip;
      servers.push_back(info);
    }
  }
  std::vector<core::DevicePos> added;
  // Each invalid address gets its own error box and is skipped; devices already monitored are not
  // added again.
  for (const _DS_INFO& info : servers) {
    if (!core::IsValidHostIp(info.reach_ip)) {
      s_.boxes.Tell(BoxKind::kError, s_.texts.GetErrorMessageText(kErrInvalidIpAddress));
      continue;
    }
    if (IsServer(kind_)) {
      if (!s_.list.IsMonitored(info)) added.push_back(s_.list.AddMonitoredDevice(info));
    } else {
      if (!s_.list.IsPortMonitored(info)) added.push_back(s_.list.AddPortMonitoredDevice(info));
    }
  }
  Fill();
  StartAdded(added);
  // The information box is shown even when no device was added.
  s_.boxes.Tell(BoxKind::kInformation, s_.texts.GetMiscMessageText(kMiscComPortsLoaded));
}

// Nothing changes when the dialog is cancelled. After OK the items, period and save flag go to the
// kind's own settings and the alarm options to the shared ones; e.g. a period text "abc" stores
// kPeriodWhenNotANumber. The timer interval, the columns and the rows are then rebuilt from the
// new values.
void MonitorController::Settings() {
  core::ProgramSettings& set = s_.settings;
  MonitorSettingsValues values;
  values.is_port = !IsServer(kind_);
  values.items = Items();
  values.event_window = set.MonEventWindow;
  values.music = set.MonMusic;
  values.music_file = set.MonMusicFile;
  values.alive_log = AliveLogSetting().load();
  values.period = std::to_string(Period());
  values.save_list = SaveListSetting();
  if (!s_.settings_dialog.RunMonitorSettings(values)) return;
  set.MonEventWindow = values.event_window;
  set.MonMusic = values.music;
  set.MonMusicFile = values.music_file;
  AliveLogSetting().store(values.alive_log);
  PeriodSetting() = DecimalNumber(values.period).value_or(kPeriodWhenNotANumber);
  SaveListSetting() = values.save_list;
  ItemList() = values.items;
  timer_.SetInterval(core::MonitorTimerInterval(Period()));
  ShowColumns();
  Fill();
}

// Port rows only: the entry's flag and the cached row's style change, and only that one row is
// rewritten, without a full Refresh.
void MonitorController::SetChecked(int data, bool checked) {
  const auto& port_rows = s_.list.PortMonitorRows();
  const auto index = static_cast<std::size_t>(data);
  if (IsServer(kind_) || data < 0 || index >= port_rows.size()) return;
  port_rows[index]->checked = checked ? 1 : 0;
  auto found = rows_.find(data);
  if (found == rows_.end()) return;
  MonitorRow& row = found->second;
  row.checked = checked;
  row.style = PortRowStyle(Running(), checked, row.alive);
  view_.WriteRows({row});
}

// If either row is missing from rows_, the raw data values decide, e.g. data 2 against 5 gives -1.
int MonitorController::Compare(int data_a, int data_b, int column) const {
  const MonitorRow* a = RowOf(data_a);
  const MonitorRow* b = RowOf(data_b);
  if (a == nullptr || b == nullptr) return data_a < data_b ? -1 : (data_a > data_b ? 1 : 0);
  return CompareMonitorRows(kind_, shown_, *a, *b, column);
}

// The pointer is valid only until the next Refresh clears rows_.
const MonitorRow* MonitorController::RowOf(int data) const {
  auto found = rows_.find(data);
  return found == rows_.end() ? nullptr : &found->second;
}

}  // namespace lv::ui
