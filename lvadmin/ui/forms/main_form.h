// Tmain_form, the main window: the function tree, the five function views,
// the two log tabs drained by the 100 ms message timer, the status bar, and
// the Configuration function's search, locate, unlock and web console. The
// IP Address Report and the device event log view are controllers of their
// own (ip_report_view.h, device_log_view.h); the window opens the Add Device
// Servers dialog for its callers (AddDevicesDialog).
#pragma once

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QMenuBar>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "lvadmin/ui/app/program_core.h"
#include "lvadmin/ui/forms/device_log_view.h"
#include "lvadmin/ui/forms/ip_report_view.h"
#include "lvadmin/ui/forms/log_list_view.h"
#include "lvadmin/ui/forms/monitor_view.h"
#include "lvadmin/ui/forms/start_forms.h"
#include "lvadmin/ui/presenters/add_devices.h"
#include "lvadmin/ui/presenters/change_gate.h"
#include "lvadmin/ui/presenters/device_commands.h"
#include "lvadmin/ui/presenters/close_sequence.h"
#include "lvadmin/ui/presenters/device_view.h"
#include "lvadmin/ui/presenters/log_commands.h"
#include "lvadmin/ui/presenters/main_actions.h"
#include "lvadmin/ui/presenters/main_status.h"
#include "lvadmin/ui/presenters/start_sequence.h"
#include "lvadmin/ui/services/file_chooser.h"
#include "lvadmin/ui/services/help_system.h"
#include "lvadmin/uikit/tkt_list_view.h"

namespace lv::ui {

class ComMappingController;

// The window is its own adapter for the show and close sequences: their
// steps are its private members.
class MainForm : public QMainWindow,
                 public DeviceViewHost,
                 public CommandDialogs,
                 public AddDevicesDialog,
                 private ShowSteps,
                 private WindowCloseSteps {
  Q_OBJECT
 public:
  MainForm(ProgramCore& core, MessageBoxes& boxes, UrlOpener& urls, HelpSystem& help,
           MonBox& mon_box, AboutBox& about_box);
  // The program's order: the main window first, the alert box and the about
  // box after it, handed over with AttachStartForms before the window shows.
  MainForm(ProgramCore& core, MessageBoxes& boxes, UrlOpener& urls, HelpSystem& help);
  ~MainForm() override;

  void AttachStartForms(MonBox& mon_box, AboutBox& about_box);

  // DeviceViewHost
  std::vector<core::DevicePos> SelectedDevices() const override;
  void RefreshDeviceView() override;
  // CommandDialogs
  void RunSearch(std::uint32_t target) override;
  int RunJobList(JobListRunner& runner) override;
  std::optional<std::string> AskIpAddress() override;
  std::optional<std::string> AskPassword() override;
  void ShowLocate(core::DevicePos pos) override;
  // AddDevicesDialog
  AddDevicesOutcome RunAddDevices(AddDevicesMode mode, MonitorKind kind) override;
  int RunCfgDialog(CfgDialog& dialog) override;
  std::optional<std::string> ChooseFile(std::uint8_t kinds) override;
  std::optional<std::vector<std::string>> AskAddresses(const std::vector<core::DevicePos>& devices) override;
  void RunUpgradeStatus(UpgradeStatus& status) override;
  // The file dialog behind "Browse" of the file selection dialog (the Qt
  // file dialog unless a test gives its own).
  void SetFileChooser(FileChooser& chooser) { chooser_ = &chooser; }

  void SelectFunction(int function);
  int CurrentFunction() const { return current_function_; }
  DeviceCommands& Commands() { return *commands_; }
  IpReportView& IpReport() { return *ip_report_; }
  DeviceLogView& DeviceLog() { return *device_log_; }
  MonitorView& ServerMonitor() { return *server_monitor_; }
  MonitorView& PortMonitor() { return *port_monitor_; }
  ComMappingController& ComMapping() { return *com_view_; }
  // "Log Managment" (with "/d"): the device event log view in place of the
  // function views.
  void ShowDeviceLogView();
  uikit::TkTListView* DeviceView() const { return m_mag_view; }
  QAction* FindAction(const QString& name) const;
  // The action list, in creation order.
  const QList<QAction*>& Actions() const { return actions_; }
  // The message timer's work, callable from tests.
  void MessageTimerTick();
  // How often the status bar (its panels and the function panel's title)
  // and the actions' enabled states were written, for the tests.
  std::size_t StatusRebuilds() const { return status_gate_.Changes(); }
  std::size_t ActionRebuilds() const { return action_gate_.Changes(); }
  // The clock of the status bar's "Now:" (milliseconds since the epoch);
  // the system's unless a test gives its own.
  void SetWallClock(std::function<qint64()> clock) { wall_clock_ = std::move(clock); }
  // The next close is unattended (a stop signal): nothing is asked and a
  // changed COM mapping stays unapplied, as on "No".
  void SetUnattendedClose() { unattended_close_ = true; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildActions();
  void BuildMenus();
  void BuildLayout();
  // ShowSteps
  void LoadSettings() override;
  void SetCaptions() override;
  void LocalizeForm() override;
  void BindLogs() override;
  void StartMessageTimer() override;
  void FillFunctionTree() override;
  void SetColumns() override;
  void FillMonitorViews() override;
  void ShowDebugItems(bool debug) override;
  void FillDeviceView() override;
  void UpdateActions() override;
  // WindowCloseSteps
  bool SaveSettings() override;
  bool ComMappingChanged() override;
  ComCloseChoice AskSaveComMapping() override;
  ComApplyResult ApplyComMapping() override;
  void StopTimers() override;
  void ReleaseHelp() override;

  void ClearLog(bool messages);
  void SaveLog(bool messages);
  LogTab LogTabOf(bool messages);
  QAction* MakeAction(const char* name, const QString& caption, const char* category);
  QMenu* AddMenu(QMenuBar* bar, const char* menu_name, const char* button_name, const QString& caption);
  void FillFunctionMenu(int function, QMenu* menu, const char* kernel_item, const char* web_item);
  void BuildToolBar();
  void RunHandler(const std::function<void()>& handler);
  void ShowMonitorColumns();
  void ShowStatus();
  const std::string& NowText();
  ActionState CurrentActionState() const;
  // Selects the current function's node (after a click on the root).
  void SelectFunctionNode();

  ProgramCore& core_;
  MessageBoxes& boxes_;
  UrlOpener& urls_;
  HelpSystem& help_;
  MonBox* mon_box_ = nullptr;
  AboutBox* about_box_ = nullptr;
  std::unique_ptr<DeviceCommands> commands_;
  IpReportView* ip_report_ = nullptr;
  DeviceLogView* device_log_ = nullptr;
  MonitorView* server_monitor_ = nullptr;
  MonitorView* port_monitor_ = nullptr;
  ComMappingController* com_view_ = nullptr;
  bool log_view_shown_ = false;
  std::unique_ptr<FileChooser> own_chooser_;
  FileChooser* chooser_ = nullptr;
  std::vector<DeviceRow> device_rows_;
  bool shown_ = false;
  bool closed_ = false;
  bool unattended_close_ = false;
  int current_function_ = 0;

  QList<QAction*> actions_;
  QTreeWidget* m_func_tree = nullptr;
  QWidget* m_func_panel = nullptr;
  QWidget* m_log_panel = nullptr;
  QLabel* m_func_bar = nullptr;
  QStackedWidget* views_ = nullptr;
  uikit::TkTListView* m_mag_view = nullptr;
  std::array<uikit::TkTListView*, 5> function_views_{};
  uikit::TkTListView* m_log_view = nullptr;
  QTabWidget* m_memo_page = nullptr;
  LogListView* m_msg_view = nullptr;
  LogListView* m_monmsg_view = nullptr;
  std::array<QLabel*, 3> status_panels_{};
  std::array<QMenu*, 5> function_menus_{};
  std::array<QMenu*, 5> popup_menus_{};
  std::array<std::vector<QAction*>, 5> function_tools_{};
  std::array<QAction*, 5> function_actions_{};
  QTimer* m_msg_timer = nullptr;
  std::vector<QAction*> debug_items_;
  std::function<qint64()> wall_clock_ = [] { return QDateTime::currentMSecsSinceEpoch(); };
  // The status bar's "Now:" text, made again only when its second changes.
  qint64 now_second_ = -1;
  std::string now_text_;
  ChangeGate<MainStatusTexts> status_gate_;
  ChangeGate<ActionState> action_gate_;
};

}  // namespace lv::ui
