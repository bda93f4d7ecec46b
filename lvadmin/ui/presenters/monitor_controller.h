// The Server Monitor and the Port Monitor: the commands of one monitor
// view (Go, Stop, Add Target, Remove Target, Load Configured COM Port,
// Settings), its timer's tick and the rows it shows. Toolkit-free: the
// view, the timer and the settings dialog are seams the Qt window fills
// (forms/monitor_view.h) and tests script.
//
// A monitor is Stopped (timer off, rows grey) or Running (timer on). Go
// polls at once, again 500 ms later and then every period; every interval
// comes from the stored period through core::MonitorTimerInterval, so a
// period of any size gives a sane timer. Targets added while the monitor
// runs (Add Target, Load Configured COM Port) are started and polled at
// once, then 500 ms later, like at Go. Removing targets keeps the state.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "lvadmin/commap/mapping_lists.h"
#include "lvadmin/core/devlist/ds_list.h"
#include "lvadmin/core/logs/ds_message.h"
#include "lvadmin/core/settings/program_settings.h"
#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/presenters/add_devices.h"
#include "lvadmin/ui/presenters/job_port.h"
#include "lvadmin/ui/presenters/message_numbers.h"
#include "lvadmin/ui/presenters/monitor_rows.h"
#include "lvadmin/ui/services/message_boxes.h"

namespace lv::ui {

// The second poll after a start follows the first after this long.
inline constexpr std::chrono::milliseconds kMonitorSecondPoll{500};

// The monitor's timer, with the class library's semantics: changing the
// interval of a running timer starts its count again.
class MonitorTimer {
 public:
  virtual ~MonitorTimer() = default;
  virtual void SetInterval(std::chrono::milliseconds interval) = 0;
  virtual std::chrono::milliseconds Interval() const = 0;
  // Starts (or starts again) the count of the current interval.
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual bool Active() const = 0;
};

// One row of the view as the view holds it.
struct MonitorViewRow {
  int data = 0;          // entry of the Server Monitor list / Port Monitor row
  bool checked = true;   // the Port Monitor row's check box
  bool selected = false;
};

// The list view of one monitor.
class MonitorRowsView {
 public:
  virtual ~MonitorRowsView() = default;
  // Column "No" and the item columns (Column String numbers); column 0
  // sorted ascending.
  virtual void ShowColumns(const std::vector<int>& column_numbers) = 0;
  // Every row replaced by these, in order (the check boxes from `checked`).
  virtual void SetRows(const std::vector<MonitorViewRow>& rows) = 0;
  // The rows in view order.
  virtual std::vector<MonitorViewRow> Rows() const = 0;
  // The texts and style of the rows with these data, then sorted again by
  // the view's sort column and state.
  virtual void WriteRows(const std::vector<MonitorRow>& rows) = 0;
};

// What the Monitor Settings dialog edits, copied in before it shows and
// out after OK. The three alarm values are shared by both monitors.
struct MonitorSettingsValues {
  bool is_port = false;
  std::vector<std::int32_t> items;
  bool event_window = false;  // m_box
  bool music = false;         // m_music
  std::string music_file;     // m_sndfile
  bool alive_log = true;      // m_log
  std::string period;         // m_mon_period, in seconds
  bool save_list = false;     // m_savelist
};

class MonitorSettingsDialog {
 public:
  virtual ~MonitorSettingsDialog() = default;
  // Shows the dialog modally over the values; true when it closed with OK
  // (the values then hold what the user chose).
  virtual bool RunMonitorSettings(MonitorSettingsValues& values) = 0;
};

struct MonitorServices {
  core::TDsList& list;
  JobPort& jobs;
  commap::ComMappingLists& com;
  const core::MessageTexts& texts;
  core::ProgramSettings& settings;
  core::TDsMessage& log;
  MessageBoxes& boxes;
  AddDevicesDialog& add_dialog;
  MonitorSettingsDialog& settings_dialog;
};

class MonitorController {
 public:
  MonitorController(MonitorKind kind, MonitorServices services, MonitorRowsView& view, MonitorTimer& timer);

  MonitorKind Kind() const { return kind_; }
  bool Running() const { return timer_.Active(); }

  // ShowMonitorColumns / ShowPortMonitorColumns.
  void ShowColumns();
  // FillMonitorView / FillPortMonitorView: one row per target (per port),
  // stopping at a target whose record is missing; then Refresh.
  void Fill();
  // RefreshMonitorRows / RefreshPortMonitorRows.
  void Refresh();
  // The timer's tick: the polls of the rows, the rows' texts, the period.
  void Tick();

  void Go();
  void Stop();
  void Add();
  void Remove();
  void LoadConfiguredComPorts();
  void Settings();
  // A Port Monitor row's check box changed: the row is polled (checked) or
  // not, and its saved target keeps that.
  void SetChecked(int data, bool checked);

  // The view's compare handler, by the rows' data.
  int Compare(int data_a, int data_b, int column) const;
  // The row last written for this data, if any.
  const MonitorRow* RowOf(int data) const;

  // The poll period in seconds and the item list of this monitor.
  std::int32_t Period() const;
  const std::vector<std::int32_t>& Items() const;

 private:
  std::vector<std::int32_t>& ItemList();
  std::int32_t& PeriodSetting();
  bool& SaveListSetting();
  std::atomic<bool>& AliveLogSetting();
  core::DeviceRecord* TargetRecord(int data) const;
  core::DevicePos TargetPos(int data) const;
  // Starts a device's monitor figures (StartMonitor / StartPortMonitor).
  void StartTarget(core::DevicePos pos);
  // Polls at once, then again after 500 ms; the period applies from then.
  void StartPolling();
  // Targets that joined a running monitor: started and polled at once.
  void StartAdded(const std::vector<core::DevicePos>& added);
  void Queue(const std::vector<MonitorPoll>& plan);

  MonitorKind kind_;
  MonitorServices s_;
  MonitorRowsView& view_;
  MonitorTimer& timer_;
  std::map<int, MonitorRow> rows_;     // by data, as last written
  std::vector<std::int32_t> shown_;    // the item of each column after "No"
};

}  // namespace lv::ui
