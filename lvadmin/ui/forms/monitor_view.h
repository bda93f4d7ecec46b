// The Server Monitor (m_mon_view, m_mon_timer) or the Port Monitor
// (m_monp_view with its check boxes, m_monport_timer) of the main window:
// the Qt side of MonitorController (presenters/monitor_controller.h). It
// owns the timer, draws the rows (grey, black, bold red), passes the port
// check boxes on and shows the Monitor Settings dialog.
#pragma once

#include <QAction>
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>
#include <unordered_map>

#include "lvadmin/ui/app/program_core.h"
#include "lvadmin/ui/presenters/main_status.h"
#include "lvadmin/ui/presenters/monitor_controller.h"
#include "lvadmin/ui/services/alarm_sound.h"
#include "lvadmin/uikit/tkt_list_view.h"

namespace lv::ui {

struct MonitorViewServices {
  ProgramCore& core;
  MessageBoxes& boxes;
  AddDevicesDialog& add_dialog;
  // The alarm the Monitor Settings dialog's "Try play" sounds (the alert
  // box's); null while there is none.
  std::function<AlarmSound*()> sound;
};

// A monitor's QTimer. Intervals are scaled for tests (LV_TIME_SCALE); the
// program runs them as they are.
class QtMonitorTimer : public MonitorTimer {
 public:
  explicit QtMonitorTimer(QTimer& timer) : timer_(timer) {}
  void SetInterval(std::chrono::milliseconds interval) override;
  std::chrono::milliseconds Interval() const override { return interval_; }
  void Start() override { timer_.start(); }
  void Stop() override { timer_.stop(); }
  bool Active() const override { return timer_.isActive(); }

 private:
  QTimer& timer_;
  std::chrono::milliseconds interval_{0};
};

class MonitorView : public QObject, private MonitorRowsView, private MonitorSettingsDialog {
  Q_OBJECT
 public:
  // go: the view's Go action (the Server Monitor's is checked while it runs).
  MonitorView(MonitorKind kind, MonitorViewServices services, uikit::TkTListView& view, QAction& go,
              QWidget* window);

  MonitorController& Controller() { return controller_; }
  bool Running() const { return controller_.Running(); }
  QTimer* Timer() const { return timer_; }

  void ShowColumns() { controller_.ShowColumns(); }
  void Fill() { controller_.Fill(); }
  void Go();
  void Stop();
  void Add();
  void Remove();
  void LoadConfiguredComPorts();
  void Settings();
  // The status bar's running state and times.
  void FillStatus(MainStatusInput& in) const;
  // Program end: the timer off.
  void Shutdown() { timer_->stop(); }

 private:
  // MonitorRowsView
  void ShowColumns(const std::vector<int>& column_numbers) override;
  void SetRows(const std::vector<MonitorViewRow>& rows) override;
  std::vector<MonitorViewRow> Rows() const override;
  void WriteRows(const std::vector<MonitorRow>& rows) override;
  // MonitorSettingsDialog
  bool RunMonitorSettings(MonitorSettingsValues& values) override;

  // After a command: the Go action's check and the start time.
  void AfterCommand(bool was_running);
  void OnItemChanged(QTreeWidgetItem* item, int column);

  MonitorKind kind_;
  MonitorViewServices s_;
  uikit::TkTListView& view_;
  QAction& go_;
  QWidget* window_;
  QTimer* timer_;
  QtMonitorTimer timer_adapter_;
  MonitorController controller_;
  QDateTime started_;
  bool writing_ = false;
  std::unordered_map<int, QTreeWidgetItem*> items_;  // by row data
};

}  // namespace lv::ui
