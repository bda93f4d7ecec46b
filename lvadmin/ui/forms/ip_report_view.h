// The IP Address Report function of the main window: its Settings, Go,
// Stop and Clear commands, the timer m_iploc_timer that reads the reports
// and shows them, and the rows of m_iploc_view (one per reporting device,
// rewritten in place and sorted again after every tick). Between ticks the
// listener's socket is read whenever it is readable, so that a flood on
// the port cannot fill its buffer and crowd the reports out.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>
#include <vector>

#include "lvadmin/core/devlist/ds_list.h"
#include "lvadmin/core/logs/ds_message.h"
#include "lvadmin/core/settings/program_settings.h"
#include "lvadmin/ui/presenters/ip_report.h"
#include "lvadmin/ui/presenters/main_status.h"
#include "lvadmin/ui/services/message_boxes.h"
#include "lvadmin/uikit/tkt_list_view.h"

namespace lv::ui {

class IpReportView : public QObject {
  Q_OBJECT
 public:
  IpReportView(core::TDsList& list, core::ProgramSettings& settings, core::TDsMessage& log,
               MessageBoxes& boxes, uikit::TkTListView& view, QWidget* window,
               std::unique_ptr<IpLocationApi> api = std::make_unique<LibraryIpLocation>());

  // m_iploc_setExecute: the port dialog, only while stopped.
  void Settings();
  // m_iploc_goExecute: listens on IpReportPort; a failed start is shown and
  // the report stays stopped.
  void Go();
  void Stop();
  // m_iploc_clearExecute: the report list and every row.
  void Clear();
  // m_iploc_timerTimer.
  void Tick();
  bool Running() const { return controller_.Running(); }
  // The status bar's running state and times.
  void FillStatus(MainStatusInput& in) const;
  // Program end: the timer off and the listener ended.
  void Shutdown();

 private:
  int Compare(const QTreeWidgetItem* a, const QTreeWidgetItem* b, int column) const;
  void Show(const std::vector<IpReportUpdate>& updates);
  void WriteRow(QTreeWidgetItem& item, std::int32_t pos);
  void WatchSocket();
  void ReadWhenReadable();

  core::TDsList& list_;
  core::ProgramSettings& settings_;
  MessageBoxes& boxes_;
  uikit::TkTListView& view_;
  QWidget* window_;
  std::unique_ptr<IpLocationApi> api_;
  IpReportController controller_;
  QTimer* m_iploc_timer;
  // Reads the socket between ticks while listening; null while stopped.
  // After each read it rests for a moment (rest_), so that a flood costs a
  // bounded share of the GUI thread: the socket's buffer holds the
  // datagrams of that moment.
  std::unique_ptr<QSocketNotifier> readable_;
  QTimer* rest_;
  QDateTime started_;
  // The row of each report entry, by position (the rows' data values).
  std::vector<QTreeWidgetItem*> rows_;
};

}  // namespace lv::ui
