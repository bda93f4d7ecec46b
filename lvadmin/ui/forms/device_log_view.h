// The device event log view of the main window (m_log_view): its popup
// menu m_log_menu and the hidden menu m_log_mnu with Connect and Clear,
// the rows of the log device's event log and their sorting.
#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <vector>

#include "lvadmin/ui/presenters/device_log.h"
#include "lvadmin/uikit/tkt_list_view.h"

namespace lv::ui {

class DeviceLogView : public QObject {
  Q_OBJECT
 public:
  // connect and clear: the actions m_log_conn and m_log_clear; the hidden
  // menu joins the menu bar.
  DeviceLogView(DeviceLogServices services, uikit::TkTListView& view, QAction& connect_action,
                QAction& clear_action, QMenuBar& menu_bar, QWidget* window);

  void Connect() { commands_.Connect(); }
  void Clear() { commands_.Clear(); }
  bool ClearEnabled() const { return commands_.ClearEnabled(); }
  // FillDeviceLogView.
  void Fill();
  QMenu* Popup() const { return m_log_menu; }

 private:
  QMenu* Menu(QWidget* parent, const char* name, const char* connect_item, const char* clear_item,
              QAction& connect_action, QAction& clear_action);

  core::TDsList& list_;
  DeviceLogCommands commands_;
  uikit::TkTListView& view_;
  std::vector<DeviceLogRow> rows_;
  QMenu* m_log_menu;
  QMenu* m_log_mnu;
};

}  // namespace lv::ui
