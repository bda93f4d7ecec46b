/*
 * Builds and runs the program's main window: a function tree, a stack of five function views plus
 * a device log page, two log tabs, a status bar, menus and a tool bar. Every command is a QAction
 * made by MakeAction, kept in actions_ and found again by object name, so menus, pop-ups and
 * tool-bar twins all reach the same handlers. The constructor must build layout, actions and menus
 * before the view controllers, which take references to those views and actions. Once started, a
 * 100 ms timer shows new log entries, the status texts and the actions' enabled states. The first
 * show and the close each run a fixed sequence of steps.
 */
#include "lvadmin/ui/forms/main_form.h"

#include <QActionGroup>
#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QCloseEvent>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <tuple>

#include "lvadmin/core/settings/settings_store.h"
#include "lvadmin/core/texts/string_table.h"
#include "lvadmin/ui/forms/add_devices_form.h"
#include "lvadmin/ui/forms/assign_ip_form.h"
#include "lvadmin/ui/forms/cfg_form.h"
#include "lvadmin/ui/forms/com_mapping_controller.h"
#include "lvadmin/ui/forms/enum_form.h"
#include "lvadmin/ui/forms/file_select_form.h"
#include "lvadmin/ui/forms/image_set.h"
#include "lvadmin/ui/forms/list_first_splitter.h"
#include "lvadmin/ui/forms/load_stat_form.h"
#include "lvadmin/ui/forms/locale_date_time.h"
#include "lvadmin/ui/forms/log_file_dialog.h"
#include "lvadmin/ui/forms/main_form_images.h"
#include "lvadmin/ui/forms/menu_bar_keys.h"
#include "lvadmin/ui/forms/qt_localizable.h"
#include "lvadmin/ui/forms/report_columns.h"
#include "lvadmin/ui/forms/row_selection_keeper.h"
#include "lvadmin/ui/forms/small_dialogs.h"
#include "lvadmin/ui/forms/status_form.h"
#include "lvadmin/ui/presenters/list_search_source.h"
#include "lvadmin/ui/presenters/main_actions.h"
#include "lvadmin/ui/presenters/main_status.h"
#include "lvadmin/ui/presenters/restart_notes.h"
#include "lvadmin/ui/presenters/sort_state.h"
#include "lvadmin/uikit/keyboard_twins.h"
#include "lvadmin/uikit/txp_menu.h"

namespace lv::ui {
namespace {

constexpr int kMsgComChanged = 103;   // read from the built-in table on purpose
constexpr int kProgramRoot = 403;
constexpr int kContextFirstFunction = 1004;
// Item data roles on column 0 of a device row: the managed index points into device_rows_ for
// sorting, and the device position is what SelectedDevices returns and what RowSelectionKeeper
// uses to find a row again.
constexpr int kRoleManagedIndex = Qt::UserRole;
constexpr int kRoleDevicePos = Qt::UserRole + 1;

// Five parallel tables indexed by function number; the loops in BuildLayout, BuildActions and
// BuildMenus read them with the same index, so entry i of each table belongs to the same function.
const char* const kFunctionActionNames[5] = {"m_func_mag", "m_func_mon", "m_func_monport",
                                             "m_func_com", "m_func_iploc"};
const char* const kFunctionActionCaptions[5] = {"Configuration", "Monitor", "Port Monitor",
                                                "COM Mapping", "IP Location"};
const char* const kFunctionMenuNames[5] = {"m_cfg_mnu", "m_svrmon_mnu", "m_portmon_mnu",
                                           "m_com_mnu", "m_iploc_mnu"};
const char* const kPopupNames[5] = {"m_mag_menu", "m_mon_menu", "m_monp_menu", "m_com_menu",
                                    "m_iploc_menu"};
const char* const kViewNames[5] = {"m_mag_view", "m_mon_view", "m_monp_view", "m_com_view",
                                   "m_iploc_view"};

// Whether a row of the view is selected, without listing the selected rows.
bool HasSelectedRow(const QTreeWidget& view) {
  // A view without a selection model counts as having nothing selected.
  return view.selectionModel() != nullptr && view.selectionModel()->hasSelection();
}

}  // namespace

// Delegates all building to the four-argument constructor, then attaches the monitor and about
// boxes; with the shorter constructor both pointers stay null, and the code that uses them checks
// for that.
MainForm::MainForm(ProgramCore& core, MessageBoxes& boxes, UrlOpener& urls, HelpSystem& help,
                   MonBox& mon_box, AboutBox& about_box)
    : MainForm(core, boxes, urls, help) {
  AttachStartForms(mon_box, about_box);
}

// The order of the steps below matters: BuildLayout creates function_views_ and m_log_view,
// BuildActions creates the actions that FindAction returns, and only after BuildMenus are the
// controllers made, since they dereference those views and found actions.
MainForm::MainForm(ProgramCore& core, MessageBoxes& boxes, UrlOpener& urls, HelpSystem& help)
    : core_(core), boxes_(boxes), urls_(urls), help_(help) {
  setObjectName("main_form");
  setProperty("helpContext", kContextMainWindow);
  setWindowTitle(QString::fromStdString(core_.Texts().GetProgramText(402)));
  // This form is passed twice, filling two of the command services, and the commands get the
  // shared list, jobs, texts and message log of the core.
  commands_ = std::make_unique<DeviceCommands>(CommandServices{
      core_.List(), core_.Jobs(), core_.Texts(), core_.Messages(), *this, boxes_, urls_, *this});
  // The form owns its file chooser; chooser_ is the pointer ChooseFile reads.
  own_chooser_ = std::make_unique<QtFileChooser>(this);
  chooser_ = own_chooser_.get();
  BuildLayout();
  BuildActions();
  BuildMenus();
  ip_report_ = new IpReportView(core_.List(), core_.Settings(), core_.Messages(), boxes_,
                                *function_views_[kFuncIpReport], this);
  device_log_ = new DeviceLogView(
      DeviceLogServices{core_.List(), core_.Jobs(), core_.Texts(), core_.Messages(), *this, *this, boxes_, {}},
      *m_log_view, *FindAction("m_log_conn"), *FindAction("m_log_clear"), *menuBar(), this);
  // The alarm sound is fetched through a lambda each time it is needed, so a MonBox attached after
  // construction is found, and null is returned while none is attached.
  const MonitorViewServices monitor_services{core_, boxes_, *this, [this]() -> AlarmSound* {
                                               return mon_box_ != nullptr ? &mon_box_->Sound() : nullptr;
                                             }};
  server_monitor_ = new MonitorView(MonitorKind::kServerMonitor, monitor_services,
                                    *function_views_[kFuncServerMonitor], *FindAction("m_mon_go"), this);
  port_monitor_ = new MonitorView(MonitorKind::kPortMonitor, monitor_services,
                                  *function_views_[kFuncPortMonitor], *FindAction("m_monp_go"), this);
  com_view_ = new ComMappingController(core_, boxes_, *this, *function_views_[kFuncComMapping], this);
  // The COM mapping commands come from the controller as name and handler pairs and are wired like
  // the handler table in BuildActions: each runs through RunHandler, then the actions' enabled
  // states are recomputed at once instead of at the next timer tick.
  for (const auto& [name, run] : com_view_->Commands()) {
    connect(FindAction(name), &QAction::triggered, this, [this, run] {
      RunHandler(run);
      UpdateActions();
    });
  }
  DressWithImages(*this, ProgramImages());
  InstallMenuBarKey(*this);
  // XPMenu1: the flat look of this window and of every other form.
  uikit::CreateMainWindowLook(this);
  // The timer is only set up here; StartMessageTimer starts it, and StopTimers stops it.
  m_msg_timer = new QTimer(this);
  m_msg_timer->setObjectName("m_msg_timer");
  // With an interval of 100 ms, log entries and status reach the screen at most about a tenth of a
  // second late.
  m_msg_timer->setInterval(100);
  connect(m_msg_timer, &QTimer::timeout, this, &MainForm::MessageTimerTick);
  resize(900, 620);
}

// shown_ is set only by the first showEvent; a window that was never shown detaches nothing here.
MainForm::~MainForm() {
  // The logs outlive the window: they must not write into its views.
  if (!shown_) return;
  core_.Messages().SetView(nullptr);
  core_.Events().AttachView(nullptr, nullptr);
  // The event log is left enabled only when the core has not been shut down.
  core_.Events().SetEnabled(!core_.IsShutDown());
}

void MainForm::AttachStartForms(MonBox& mon_box, AboutBox& about_box) {
  mon_box_ = &mon_box;
  about_box_ = &about_box;
}

// Every action goes into actions_, which FindAction searches and SetCaptions retranslates; the
// category property is read back when the tool-bar twins are made.
QAction* MainForm::MakeAction(const char* name, const QString& caption, const char* category) {
  auto* action = new QAction(caption, this);
  action->setObjectName(name);
  action->setProperty("category", category);
  actions_.append(action);
  return action;
}

// A linear search by object name; the first match wins, and null comes back when no action has
// that name, while the callers in this file use the result directly.
QAction* MainForm::FindAction(const QString& name) const {
  for (QAction* a : actions_) {
    if (a->objectName() == name) return a;
  }
  return nullptr;
}

// The layout nests vsplit, holding the function panel and Panel1, as the first child of hsplit,
// with the log panel as its second child.
void MainForm::BuildLayout() {
  auto* client = new QWidget(this);
  client->setObjectName("m_client");
  auto* client_layout = new QVBoxLayout(client);
  client_layout->setContentsMargins(0, 0, 0, 0);
  auto* hsplit = new ListFirstSplitter(client);
  hsplit->setObjectName("m_hsplitter");
  auto* vsplit = new QSplitter(Qt::Horizontal, hsplit);
  vsplit->setObjectName("m_vsplitter");

  m_func_panel = new QWidget(vsplit);
  m_func_panel->setObjectName("m_func_panel");
  auto* func_layout = new QVBoxLayout(m_func_panel);
  func_layout->setContentsMargins(0, 0, 0, 0);
  auto* title = new QLabel("Function", m_func_panel);
  title->setObjectName("Panel4");
  title->setFrameShape(QFrame::Panel);
  m_func_tree = new QTreeWidget(m_func_panel);
  m_func_tree->setObjectName("m_func_tree");
  m_func_tree->setHeaderHidden(true);
  m_func_tree->setContextMenuPolicy(Qt::CustomContextMenu);
  func_layout->addWidget(title);
  func_layout->addWidget(m_func_tree);

  auto* panel1 = new QWidget(vsplit);
  panel1->setObjectName("Panel1");
  auto* panel1_layout = new QVBoxLayout(panel1);
  panel1_layout->setContentsMargins(0, 0, 0, 0);
  m_func_bar = new QLabel(panel1);
  m_func_bar->setObjectName("m_func_bar");
  m_func_bar->setFrameShape(QFrame::Panel);
  views_ = new QStackedWidget(panel1);
  // Page i of the stack is function view i; only the view whose index is kFuncIpReport allows a
  // single selected row, the others allow many.
  for (int i = 0; i < 5; ++i) {
    auto* view = new uikit::TkTListView(views_);
    view->setObjectName(kViewNames[i]);
    view->setProperty("helpContext", kContextFirstFunction + i);
    view->setSelectionMode(i == kFuncIpReport ? QAbstractItemView::SingleSelection
                                              : QAbstractItemView::ExtendedSelection);
    views_->addWidget(view);
    function_views_[static_cast<std::size_t>(i)] = view;
  }
  // The device log view is a sixth page of the same stack, shown by ShowDeviceLogView.
  m_log_view = new uikit::TkTListView(views_);
  m_log_view->setObjectName("m_log_view");
  views_->addWidget(m_log_view);
  m_mag_view = function_views_[0];
  // Sorting compares the DeviceRow entries the two items point to through their managed index; if
  // either index is outside device_rows_ the two items compare equal (0).
  m_mag_view->SetCompareHandler([this](const QTreeWidgetItem* a, const QTreeWidgetItem* b, int c) {
    const auto ia = static_cast<std::size_t>(a->data(0, kRoleManagedIndex).toInt());
    const auto ib = static_cast<std::size_t>(b->data(0, kRoleManagedIndex).toInt());
    if (ia >= device_rows_.size() || ib >= device_rows_.size()) return 0;
    return CompareDeviceRows(device_rows_[ia], device_rows_[ib], c);
  });
  panel1_layout->addWidget(m_func_bar);
  panel1_layout->addWidget(views_);
  vsplit->setStretchFactor(1, 1);
  // The function panel shows the tree's root text whole.
  const QString root_text = QString::fromStdString(core_.Texts().GetProgramText(kProgramRoot));
  // For example a root text 100 px wide, an indentation of 20 and a 16 px small icon give 100 + 40
  // + 16 + 40 = 196, so the sizes are {196, 720}; any result under 180 is raised to 180.
  const int tree_width = fontMetrics().horizontalAdvance(root_text) + 2 * m_func_tree->indentation() +
                         style()->pixelMetric(QStyle::PM_SmallIconSize) + 40;
  vsplit->setSizes({std::max(180, tree_width), 720});

  m_log_panel = new QWidget(hsplit);
  m_log_panel->setObjectName("m_log_panel");
  auto* log_layout = new QVBoxLayout(m_log_panel);
  log_layout->setContentsMargins(0, 0, 0, 0);
  m_memo_page = new QTabWidget(m_log_panel);
  m_memo_page->setObjectName("m_memo_page");
  auto* msg_tab = new QWidget(m_memo_page);
  msg_tab->setObjectName("m_msg_tab");
  auto* mon_tab = new QWidget(m_memo_page);
  mon_tab->setObjectName("m_mon_tab");
  m_memo_page->addTab(msg_tab, "Message-Log");
  m_memo_page->addTab(mon_tab, "Monitor-Log");
  m_msg_view = new LogListView(m_memo_page, msg_tab);
  m_msg_view->setObjectName("m_msg_view");
  m_monmsg_view = new LogListView(m_memo_page, mon_tab);
  m_monmsg_view->setObjectName("m_monmsg_view");
  // Each log tab gets a margin-free layout holding its list view.
  for (auto [tab, view] : {std::pair<QWidget*, QWidget*>{msg_tab, m_msg_view}, {mon_tab, m_monmsg_view}}) {
    auto* l = new QVBoxLayout(tab);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(view);
  }
  log_layout->addWidget(m_memo_page);
  hsplit->setStretchFactor(0, 1);
  // The list area starts at 430 px and the log area at 170, the same height given as the preferred
  // log height.
  hsplit->setSizes({430, 170});
  hsplit->SetPreferredLogHeight(170);
  // About eight rows of the device list, two of a log.
  hsplit->SetMinimumHeights(fontMetrics().lineSpacing() * 12, fontMetrics().lineSpacing() * 7);
  client_layout->addWidget(hsplit);
  setCentralWidget(client);

  // Three status panels with minimum widths 200, 200 and 50; ShowStatus writes texts.panels[0..2]
  // into them in that order.
  auto* bar = new QStatusBar(this);
  bar->setObjectName("m_status_bar");
  const int widths[3] = {200, 200, 50};
  for (std::size_t i = 0; i < 3; ++i) {
    status_panels_[i] = new QLabel(bar);
    status_panels_[i]->setMinimumWidth(widths[i]);
    bar->addWidget(status_panels_[i]);
  }
  setStatusBar(bar);

  // A child node chooses the function of its index under the root; the root itself chooses
  // function 0.
  connect(m_func_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item == nullptr) return;
    QTreeWidgetItem* parent = item->parent();
    SelectFunction(parent != nullptr ? parent->indexOfChild(item) : 0);
    // A click on the root selects it after this signal: once the click is
    // handled, the chosen function's node becomes the selected one.
    if (parent == nullptr) QTimer::singleShot(0, this, [this] { SelectFunctionNode(); });
  });
  // A right click first makes the clicked node current, which through currentItemChanged chooses
  // its function, so the pop-up shown is that of the node clicked; on empty space the current
  // function's pop-up appears.
  connect(m_func_tree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QTreeWidgetItem* item = m_func_tree->itemAt(at);
    if (item != nullptr) m_func_tree->setCurrentItem(item);
    QMenu* popup = popup_menus_[static_cast<std::size_t>(current_function_)];
    if (popup != nullptr) popup->popup(m_func_tree->viewport()->mapToGlobal(at));
  });
  // A selection change in any function view recomputes the enabled states of the commands.
  for (uikit::TkTListView* view : function_views_) {
    connect(view, &QTreeWidget::itemSelectionChanged, this, &MainForm::UpdateActions);
  }
  // Ctrl+A selects every row of the multi-selection views.
  for (std::size_t i = 0; i < 4; ++i) {
    auto* view = function_views_[i];
    auto* select_all = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), view);
    select_all->setContext(Qt::WidgetShortcut);
    connect(select_all, &QShortcut::activated, view, &QTreeWidget::selectAll);
  }
}

// The function actions share an exclusive QActionGroup, so one of them is checked at a time; each
// keeps its index as data.
void MainForm::BuildActions() {
  auto* group = new QActionGroup(this);
  for (int i = 0; i < 5; ++i) {
    QAction* a = MakeAction(kFunctionActionNames[i], kFunctionActionCaptions[i], "Function");
    a->setCheckable(true);
    a->setData(i);
    group->addAction(a);
    connect(a, &QAction::triggered, this, [this, i, a] {
      SelectFunction(i);
      a->setChecked(true);
    });
    function_actions_[static_cast<std::size_t>(i)] = a;
  }
  QAction* log_function = MakeAction("m_func_log", "Log Managment", "Function");
  log_function->setCheckable(true);
  log_function->setVisible(false);  // shown with "/d"
  group->addAction(log_function);
  connect(log_function, &QAction::triggered, this, &MainForm::ShowDeviceLogView);
  QAction* view_func = MakeAction("m_view_func", "Function Panel", "View");
  QAction* view_log = MakeAction("m_view_log", "Log Panel", "View");
  // Both panel actions start checked because both panels start visible; toggling one hides or
  // shows its panel.
  for (auto [action, panel] : {std::pair<QAction*, QWidget*>{view_func, m_func_panel}, {view_log, m_log_panel}}) {
    action->setCheckable(true);
    action->setChecked(true);
    // The splitter's handle goes with its panel.
    connect(action, &QAction::toggled, panel, &QWidget::setVisible);
  }
  // Their twins carry the same handlers but start unchecked and are bound
  // to no control; the panel follows whichever action was toggled last.
  for (auto [twin_name, twin_of, panel] :
       {std::tuple<const char*, QAction*, QWidget*>{"t_view_func", view_func, m_func_panel},
        {"t_view_log", view_log, m_log_panel}}) {
    // The twin copies the caption its action has now; SetCaptions later retranslates it under its
    // own object name.
    QAction* twin = MakeAction(twin_name, twin_of->text(), "View");
    twin->setCheckable(true);
    connect(twin, &QAction::toggled, panel, &QWidget::setVisible);
  }
  connect(MakeAction("m_help", "OnLine Help", "Help"), &QAction::triggered, this,
          [this] { help_.ShowContext(kContextMainWindow); });
  connect(MakeAction("m_about", "About", "Help"), &QAction::triggered, this,
          [this] {
            if (about_box_ != nullptr) about_box_->exec();
          });
  // Exit only closes the window, which runs closeEvent and its close sequence.
  connect(MakeAction("m_exit", "Exit", "File"), &QAction::triggered, this, &QWidget::close);

  // The function and log commands, from one table.
  for (const FunctionAction& spec : FunctionActions()) MakeAction(spec.name, spec.caption, spec.category);
  QAction* web = FindAction("cfg_web_console");
  web->setToolTip("Web Console");
  web->setIconText("Web Console");
  // Name and handler pairs; each is wired through RunHandler, so a thrown std::exception is shown
  // in a box, and then UpdateActions runs so the enabled states follow the command's effect at
  // once.
  const std::pair<const char*, std::function<void()>> handlers[] = {
      {"m_addsvr_action", [this] { commands_->BroadcastSearch(); }},
      {"m_addip_action", [this] { commands_->SearchByIp(); }},
      {"m_locate_action", [this] { commands_->Locate(); }},
      {"m_unlock_action", [this] { commands_->Unlock(); }},
      {"cfg_web_console", [this] { commands_->WebConsole(); }},
      {"m_cfg_action", [this] { commands_->Configure(); }},
      {"m_export_action", [this] { commands_->ExportConfiguration(); }},
      {"m_import_action", [this] { commands_->ImportConfiguration(); }},
      {"m_upgrade_action", [this] { commands_->Upgrade(UpgradeKind::kFirmware); }},
      {"m_upgrade_kernel", [this] { commands_->Upgrade(UpgradeKind::kKernel); }},
      {"m_upgrad_web", [this] { commands_->Upgrade(UpgradeKind::kWeb); }},
      {"m_assignip_action", [this] { commands_->AssignIp(); }},
      {"m_msg_clear", [this] { ClearLog(true); }},
      {"m_msg_save", [this] { SaveLog(true); }},
      {"m_monmsg_clear", [this] { ClearLog(false); }},
      {"m_monmsg_save", [this] { SaveLog(false); }},
      {"m_iploc_set", [this] { ip_report_->Settings(); }},
      {"m_iploc_go", [this] { ip_report_->Go(); }},
      {"m_iploc_stop", [this] { ip_report_->Stop(); }},
      {"m_iploc_clear", [this] { ip_report_->Clear(); }},
      {"m_log_conn", [this] { device_log_->Connect(); }},
      {"m_log_clear", [this] { device_log_->Clear(); }},
      {"m_mon_add", [this] { server_monitor_->Add(); }},
      {"m_mon_del", [this] { server_monitor_->Remove(); }},
      {"m_mon_com", [this] { server_monitor_->LoadConfiguredComPorts(); }},
      {"m_mon_set", [this] { server_monitor_->Settings(); }},
      {"m_mon_go", [this] { server_monitor_->Go(); }},
      {"m_mon_stop", [this] { server_monitor_->Stop(); }},
      {"m_monp_add", [this] { port_monitor_->Add(); }},
      {"m_monp_del", [this] { port_monitor_->Remove(); }},
      {"m_monp_com", [this] { port_monitor_->LoadConfiguredComPorts(); }},
      {"m_monp_set", [this] { port_monitor_->Settings(); }},
      {"m_monp_go", [this] { port_monitor_->Go(); }},
      {"m_monp_stop", [this] { port_monitor_->Stop(); }},
  };
  for (const auto& [name, run] : handlers) {
    connect(FindAction(name), &QAction::triggered, this, [this, run] {
      RunHandler(run);
      UpdateActions();
    });
  }
  // A double click on a device row configures the selected devices.
  connect(m_mag_view, &QTreeWidget::itemDoubleClicked, FindAction("m_cfg_action"), &QAction::trigger);
  // The Enter key gives the device view the same behaviour as a double click.
  uikit::EnterActsAsDoubleClick(*m_mag_view);
  // The tool-bar twins of the action list: the caption and category of
  // their action, its command, and enabled exactly while it is.
  const std::pair<const char*, const char*> twins[] = {
      {"cfg_broadcast_search", "m_addsvr_action"}, {"cfg_searchbyIP", "m_addip_action"},
      {"cfg_locate", "m_locate_action"},           {"cfg_unlock", "m_unlock_action"},
      {"m_onlineHelp", "m_help"},                  {"t_exit", "m_exit"},
      {"m_iplocGo", "m_iploc_go"},                 {"m_iplocClear", "m_iploc_clear"},
      {"iploc_set", "m_iploc_set"},                {"mon_add", "m_mon_add"},
      {"m_monDel", "m_mon_del"},                   {"m_monGo", "m_mon_go"},
      {"mon_set", "m_mon_set"},                    {"monp_add", "m_monp_add"},
      {"m_monpDel", "m_monp_del"},                 {"m_monpGo", "m_monp_go"},
      {"cfg_action", "m_cfg_action"},              {"cfg_export", "m_export_action"},
      {"cfg_import", "m_import_action"},           {"cfg_upgrade", "m_upgrade_action"},
      {"cfg_assignIP", "m_assignip_action"}};
  // Each twin copies its action's caption and category, follows its enabled state through
  // enabledChanged, and triggers it; twins join actions_, so they are retranslated too.
  for (const auto& [twin_name, action_name] : twins) {
    QAction* action = FindAction(action_name);
    const QByteArray category = action->property("category").toByteArray();
    QAction* twin = MakeAction(twin_name, action->text(), category.constData());
    twin->setEnabled(action->isEnabled());
    connect(action, &QAction::enabledChanged, twin, &QAction::setEnabled);
    connect(twin, &QAction::triggered, action, &QAction::trigger);
  }
}

// Only exceptions derived from std::exception are caught; their what() text goes into an error
// box.
void MainForm::RunHandler(const std::function<void()>& handler) {
  // A failing command is reported and the program goes on.
  try {
    handler();
  } catch (const std::exception& e) {
    boxes_.Tell(BoxKind::kError, e.what());
  }
}

// Names both the menu and the menu-bar action that opens it, so each can be found by object name.
QMenu* MainForm::AddMenu(QMenuBar* bar, const char* menu_name, const char* button_name,
                         const QString& caption) {
  QMenu* menu = bar->addMenu(caption);
  menu->setObjectName(menu_name);
  menu->menuAction()->setObjectName(button_name);
  return menu;
}

// Adds the table's commands of one function in table order, with their separators; the web console
// entry is left out of menus.
void MainForm::FillFunctionMenu(int function, QMenu* menu, const char* kernel_item,
                                const char* web_item) {
  for (const FunctionAction& spec : FunctionActions()) {
    if (spec.function != function || std::string_view(spec.name) == "cfg_web_console") continue;
    if (spec.separator_before) menu->addSeparator();
    QAction* action = FindAction(spec.name);
    const std::string_view name(spec.name);
    if (name != "m_upgrade_kernel" && name != "m_upgrad_web") {
      menu->addAction(action);
      continue;
    }
    // The upgrade kernel and web items are menu items of their own, shown
    // only with "/d" (ShowDebugItems).
    auto* item = new QAction(action->text(), menu);
    item->setObjectName(name == "m_upgrade_kernel" ? kernel_item : web_item);
    item->setEnabled(action->isEnabled());
    // Both extra items start hidden and are listed in debug_items_, which ShowDebugItems shows or
    // hides together.
    item->setVisible(false);
    connect(item, &QAction::triggered, action, &QAction::trigger);
    connect(action, &QAction::enabledChanged, item, &QAction::setEnabled);
    // Following changed keeps the item's text equal to the action's text after SetCaptions
    // retranslates it.
    connect(action, &QAction::changed, item, [item, action] { item->setText(action->text()); });
    menu->addAction(item);
    debug_items_.push_back(item);
  }
}

// The bar holds File, Function, the five function menus (only the chosen one visible, as
// SelectFunction sets), View and Help; the hidden log function item is also a debug item.
void MainForm::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("m_main_menu");
  QMenu* file = AddMenu(bar, "File1", "ToolButton1", "&File");
  file->addAction(FindAction("m_exit"));
  QMenu* function = AddMenu(bar, "Function1", "ToolButton2", "Function");
  for (QAction* a : function_actions_) function->addAction(a);
  function->addAction(FindAction("m_func_log"));
  debug_items_.push_back(FindAction("m_func_log"));
  const char* bar_buttons[5] = {"m_cfg_btn", "m_svrmon_btn", "m_portmon_btn", "m_com_btn", "m_iploc_btn"};
  for (std::size_t i = 0; i < 5; ++i) {
    function_menus_[i] = AddMenu(bar, kFunctionMenuNames[i], bar_buttons[i], kFunctionActionCaptions[i]);
    popup_menus_[i] = new QMenu(this);
    popup_menus_[i]->setObjectName(kPopupNames[i]);
    const int f = static_cast<int>(i);
    // A function's menu and pop-up menu have the help of its view.
    function_menus_[i]->setProperty("helpContext", kContextFirstFunction + f);
    popup_menus_[i]->setProperty("helpContext", kContextFirstFunction + f);
    // The two calls give the bar menu and the pop-up distinct names for their kernel and web
    // items.
    FillFunctionMenu(f, function_menus_[i], "UpgradeKernel1", "UpgradeWeb1");
    FillFunctionMenu(f, popup_menus_[i], "UpgradeKernel2", "UpgradeWeb2");
    QTreeWidget* view = function_views_[i];
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // Each function view opens its own pop-up at the clicked point.
    connect(view, &QWidget::customContextMenuRequested, this, [this, i, view](const QPoint& at) {
      popup_menus_[i]->popup(view->viewport()->mapToGlobal(at));
    });
  }
  QMenu* view = AddMenu(bar, "View1", "ToolButton8", "View");
  view->addAction(FindAction("m_view_func"));
  view->addAction(FindAction("m_view_log"));
  QMenu* help = AddMenu(bar, "Help1", "ToolButton9", "&Help");
  help->addAction(FindAction("m_help"));
  help->addAction(FindAction("m_about"));

  // The message-log and monitor-log tabs each get a pop-up with their clear and save commands.
  for (auto [tab_view, popup_name, clear, save] :
       {std::tuple<QTreeWidget*, const char*, const char*, const char*>{m_msg_view, "m_msg_menu", "m_msg_clear", "m_msg_save"},
        {m_monmsg_view, "m_monmsg_menu", "m_monmsg_clear", "m_monmsg_save"}}) {
    auto* popup = new QMenu(this);
    popup->setObjectName(popup_name);
    popup->addAction(FindAction(clear));
    popup->addAction(FindAction(save));
    tab_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tab_view, &QWidget::customContextMenuRequested, this, [popup, tab_view](const QPoint& at) {
      popup->popup(tab_view->viewport()->mapToGlobal(at));
    });
  }
  BuildToolBar();
}

// Runs after BuildActions, whose web console icon text and tool tip it copies.
void MainForm::BuildToolBar() {
  auto* tools = addToolBar("Tools");
  tools->setObjectName("m_tool_bar");
  tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  for (const FunctionAction& spec : FunctionActions()) {
    if (spec.tool_button == nullptr) continue;
    QAction* action = FindAction(spec.name);
    // An action with empty text falls back to its icon text for the button caption.
    QAction* twin = tools->addAction(action->text().isEmpty() ? action->iconText() : action->text());
    twin->setObjectName(spec.tool_button);
    twin->setToolTip(action->toolTip());
    twin->setEnabled(action->isEnabled());
    connect(twin, &QAction::triggered, action, &QAction::trigger);
    connect(action, &QAction::enabledChanged, twin, &QAction::setEnabled);
    // Buttons are grouped by function so SelectFunction shows only the chosen function's buttons;
    // they are not in actions_, so SetCaptions does not retranslate them.
    function_tools_[static_cast<std::size_t>(spec.function)].push_back(twin);
  }
  tools->addSeparator()->setObjectName("ToolButton3");
  QAction* help_tool = tools->addAction("Help");
  help_tool->setObjectName("ToolButton4");
  connect(help_tool, &QAction::triggered, FindAction("m_help"), &QAction::trigger);
  QAction* exit_tool = tools->addAction("Exit");
  exit_tool->setObjectName("m_exitProg");
  connect(exit_tool, &QAction::triggered, this, &QWidget::close);
}

// Node i under the root is function i, the index the currentItemChanged handler relies on; the
// tree is rebuilt from scratch and function 0 chosen.
void MainForm::FillFunctionTree() {
  m_func_tree->clear();
  auto* root = new QTreeWidgetItem(m_func_tree);
  root->setText(0, QString::fromStdString(core_.Texts().GetProgramText(kProgramRoot)));
  root->setIcon(0, ProgramImages().MagImage(kMagImageRoot));
  for (int i = 0; i < 5; ++i) {
    auto* node = new QTreeWidgetItem(root);
    node->setText(0, QString::fromStdString(FunctionTreeText(core_.Texts(), i)));
    node->setIcon(0, ProgramImages().MagImage(kMagImageFirstFunction + i));
  }
  root->setExpanded(true);
  SelectFunction(0);
}

// An index outside 0 to kFunctionCount - 1 is ignored.
void MainForm::SelectFunction(int function) {
  if (function < 0 || function >= kFunctionCount) return;
  QTreeWidgetItem* root = m_func_tree->topLevelItem(0);
  for (int k = 0; k < kFunctionCount; ++k) {
    const bool chosen = k == function;
    const auto index = static_cast<std::size_t>(k);
    function_menus_[index]->menuAction()->setVisible(chosen);
    for (QAction* tool : function_tools_[index]) tool->setVisible(chosen);
  }
  // Leaving the device log page is marked here, so ShowStatus shows this function's status again.
  views_->setCurrentWidget(function_views_[static_cast<std::size_t>(function)]);
  log_view_shown_ = false;
  setWindowTitle(QString::fromStdString(MainCaption(core_.Texts(), function)));
  current_function_ = function;
  m_func_tree->setProperty("helpContext", kContextFirstFunction + function);
  // The chosen function's node becomes the selected one, also when the
  // root was clicked (the root chooses Configuration).
  if (root != nullptr && root->child(function) != nullptr &&
      m_func_tree->currentItem() != root->child(function)) {
    // setCurrentItem fires currentItemChanged, which calls SelectFunction again; on that call the
    // node is already current, so the test above stops the recursion.
    m_func_tree->setCurrentItem(root->child(function));
  }
  // Checking the function action unchecks the others in the exclusive group, including the log
  // function action.
  function_actions_[static_cast<std::size_t>(function)]->setChecked(true);
}

// Runs from a zero-delay timer after a click on the root; it returns when the node is already
// current and the only selected item, and otherwise ClearAndSelect drops the root from the
// selection.
void MainForm::SelectFunctionNode() {
  QTreeWidgetItem* root = m_func_tree->topLevelItem(0);
  QTreeWidgetItem* node = root != nullptr ? root->child(current_function_) : nullptr;
  if (node == nullptr) return;
  if (m_func_tree->currentItem() == node && m_func_tree->selectedItems() == QList<QTreeWidgetItem*>{node}) return;
  m_func_tree->setCurrentItem(node, 0, QItemSelectionModel::ClearAndSelect);
}

// Hides every function menu and tool button; current_function_ keeps its value, so the tree's
// pop-up and the next SelectFunction still know the last function.
void MainForm::ShowDeviceLogView() {
  for (int k = 0; k < kFunctionCount; ++k) {
    const auto index = static_cast<std::size_t>(k);
    function_menus_[index]->menuAction()->setVisible(false);
    for (QAction* tool : function_tools_[index]) tool->setVisible(false);
  }
  views_->setCurrentWidget(m_log_view);
  log_view_shown_ = true;
  {
    // No function node is chosen now, so a click on any node chooses it.
    const QSignalBlocker block(m_func_tree);
    m_func_tree->setCurrentItem(nullptr);
  }
  QAction* log_function = FindAction("m_func_log");
  log_function->setChecked(true);
  // The title is the program text followed by a dash and the log function's caption.
  setWindowTitle(QString::fromStdString(core_.Texts().GetProgramText(402)) + "-" + log_function->text());
}

// Each view gets its report columns by id list; the device view keeps its current sort column but
// sorts ascending, and the COM mapping is refreshed after its columns exist.
void MainForm::SetColumns() {
  AddReportColumns(*m_mag_view, {10, 11, 12, 13, 14});
  m_mag_view->SetSortColumn(m_mag_view->SortColumn(), kSortAscending);
  ShowMonitorColumns();
  AddReportColumns(*function_views_[kFuncComMapping], {10, 11, 13, 25, 31, 41, 42});
  function_views_[kFuncComMapping]->SetSortColumn(0, kSortAscending);
  com_view_->RefreshComMapping();
  AddReportColumns(*m_msg_view, {10, 32, 33});
  AddReportColumns(*m_monmsg_view, {10, 32, 33});
  AddReportColumns(*m_log_view, {10, 35, 34, 32, 36});
  m_log_view->SetSortColumn(0, kSortAscending);
  AddReportColumns(*function_views_[kFuncIpReport], {10, 11, 12, 13, 37, 38, 39});
  function_views_[kFuncIpReport]->SetSortColumn(0, kSortAscending);
}

// Each monitor controller builds the columns of its own view.
void MainForm::ShowMonitorColumns() {
  // Column "No", then one column per item of each monitor's item list.
  server_monitor_->ShowColumns();
  port_monitor_->ShowColumns();
}

void MainForm::FillMonitorViews() {
  // The targets LoadSettings restored.
  server_monitor_->Fill();
  port_monitor_->Fill();
}

// shown_ makes the show sequence run once; later show events, such as after a restore, only do
// Qt's default handling.
void MainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!shown_) {
    shown_ = true;
    RunShowSequence(core_.Switches(), *this);
  }
}

void MainForm::LoadSettings() { core::LoadSettings(core_.List()); }

// Each action's text is looked up by object name, with its current text as the fallback; menu
// titles on the bar likewise by menu object name; then mnemonics are marked on the function menus.
void MainForm::SetCaptions() {
  for (QAction* a : actions_) {
    a->setText(QString::fromStdString(core_.Texts().GetActionText(a->objectName().toStdString(), a->text().toStdString())));
  }
  for (QAction* top : menuBar()->actions()) {
    if (QMenu* menu = top->menu()) {
      menu->setTitle(QString::fromStdString(core_.Texts().GetMenuText(menu->objectName().toStdString(), menu->title().toStdString())));
    }
  }
  QStringList function_menus;
  for (const char* name : kFunctionMenuNames) function_menus << name;
  MarkMenuMnemonics(*this, function_menus);
}

void MainForm::LocalizeForm() { LocalizeQtForm(*this); }

// The message log writes into m_msg_view and the event log into m_monmsg_view, both using the
// locale's date and time format; mon_box_ is passed even when null.
void MainForm::BindLogs() {
  core_.Messages().SetView(m_msg_view);
  core_.Messages().SetDateTimeText(LocaleLogDateTimeText());
  core_.Events().SetDateTimeText(LocaleLogDateTimeText());
  core_.Messages().SetEnabled(true);
  core_.Events().AttachView(m_monmsg_view, mon_box_);
}

void MainForm::StartMessageTimer() { m_msg_timer->start(); }

void MainForm::ShowDebugItems(bool debug) {
  for (QAction* item : debug_items_) item->setVisible(debug);
}

void MainForm::FillDeviceView() { RefreshDeviceView(); }

// closed_ keeps the close sequence from running twice; when the window must stay it is reset, so
// the next close asks again; unattended closes ask no questions.
void MainForm::closeEvent(QCloseEvent* event) {
  if (!closed_) {
    closed_ = true;
    const CloseOutcome outcome =
        RunCloseSequence(*this, core_, unattended_close_ ? CloseQuestions::kNone : CloseQuestions::kAsk);
    if (outcome.window_stays) {
      // The COM mapping question was closed unanswered, or the mapping the
      // user chose to save was not applied: its edits stay, and so does
      // the window.
      closed_ = false;
      event->ignore();
      return;
    }
    // The window still closes; only a line on standard error records the unapplied mapping.
    if (outcome.com_left_unapplied) {
      std::fprintf(stderr, "lvadmin: closed by a stop signal; the changed COM mapping is not applied\n");
    }
  }
  event->accept();
}

bool MainForm::SaveSettings() {
  // A failed save is reported on standard error by the core.
  return core::SaveSettings(core_.List()).ok;
}

bool MainForm::ComMappingChanged() { return core_.ComMappingChanged(); }

// Yes saves, No discards, and any other answer keeps the window open.
ComCloseChoice MainForm::AskSaveComMapping() {
  // The question keeps its built-in wording whatever the message file says.
  switch (boxes_.Show(BoxKind::kWarning, std::string(core::BuiltinText(kMsgComChanged)), BoxButtons::kYesNo)) {
    case BoxAnswer::kYes: return ComCloseChoice::kSave;
    case BoxAnswer::kNo: return ComCloseChoice::kDiscard;
    default: return ComCloseChoice::kStay;
  }
}

ComApplyResult MainForm::ApplyComMapping() { return com_view_->ApplyFromClose(); }

// The IP report, both monitors and the message timer stop here, so nothing ticks into the views
// during the close.
void MainForm::StopTimers() {
  ip_report_->Shutdown();  // its timer, and the listener with it
  server_monitor_->Shutdown();
  port_monitor_->Shutdown();
  m_msg_timer->stop();
}

void MainForm::ReleaseHelp() { help_.Release(); }

// Each 100 ms tick shows new message rows, flushes event rows, then rewrites status and action
// states, which both skip work when nothing changed.
void MainForm::MessageTimerTick() {
  core_.Messages().ShowNewEntries();
  core_.Events().FlushToView();
  ShowStatus();
  UpdateActions();
}

// While the device log page is shown the function is -1, so no function's status is built.
void MainForm::ShowStatus() {
  MainStatusInput in;
  // The device log view has no status of its own.
  in.function = log_view_shown_ ? -1 : current_function_;
  // The rows shown: during a search the managed list is already being
  // rebuilt while the view still shows the last result.
  in.managed_count = static_cast<std::size_t>(m_mag_view->topLevelItemCount());
  in.monitor_count = core_.List().MonitorList().size();
  in.port_monitor_count = core_.List().PortMonitorRows().size();
  in.com_rows = core_.ComMapping().Rows().size();
  in.ip_report_rows = static_cast<std::size_t>(function_views_[kFuncIpReport]->topLevelItemCount());
  in.ip_report_port = core_.Settings().IpReportPort;
  // Only the shown function's controller adds its running details to the status input.
  if (in.function == kFuncIpReport) ip_report_->FillStatus(in);
  if (in.function == kFuncServerMonitor) server_monitor_->FillStatus(in);
  if (in.function == kFuncPortMonitor) port_monitor_->FillStatus(in);
  in.now_text = NowText();
  MainStatusTexts texts = BuildMainStatus(core_.Texts(), in);
  // On the device log page the function bar shows the log function's caption.
  if (log_view_shown_) texts.function_bar = FindAction("m_func_log")->text().toStdString();
  // Written only when they read otherwise: most ticks change nothing, and
  // "Now:" changes once a second.
  if (!status_gate_.Changed(texts)) return;
  for (std::size_t i = 0; i < 3; ++i) status_panels_[i]->setText(QString::fromStdString(texts.panels[i]));
  m_func_bar->setText(QString::fromStdString(texts.function_bar));
}

// The text is rebuilt only when the second changes; for negative times the division rounds down,
// e.g. -1500 ms gives (-1500 - 999) / 1000 = -2, the same as floor(-1.5).
const std::string& MainForm::NowText() {
  const qint64 now = wall_clock_();
  const qint64 second = now >= 0 ? now / 1000 : (now - 999) / 1000;
  if (second != now_second_) {
    now_second_ = second;
    now_text_ = LocaleDateTimeText(QDateTime::fromMSecsSinceEpoch(now)).toStdString();
  }
  return now_text_;
}

// The controllers are checked for null, so the state can be built even before the constructor has
// created them.
ActionState MainForm::CurrentActionState() const {
  ActionState state;
  state.device_selected = HasSelectedRow(*m_mag_view);
  state.message_log_entries = !core_.Messages().Rows().empty();
  state.event_log_entries = !core_.Events().Rows().empty();
  state.server_mon_selected = HasSelectedRow(*function_views_[kFuncServerMonitor]);
  state.server_mon_rows = function_views_[kFuncServerMonitor]->topLevelItemCount() > 0;
  state.server_mon_running = server_monitor_ != nullptr && server_monitor_->Running();
  state.port_mon_selected = HasSelectedRow(*function_views_[kFuncPortMonitor]);
  state.port_mon_rows = function_views_[kFuncPortMonitor]->topLevelItemCount() > 0;
  state.port_mon_running = port_monitor_ != nullptr && port_monitor_->Running();
  state.com_selected = HasSelectedRow(*function_views_[kFuncComMapping]);
  state.ip_report_running = ip_report_ != nullptr && ip_report_->Running();
  state.log_device = core_.List().LogDevice().has_value();
  return state;
}

// Every table command is enabled by its rule against the state; menu items and tool-bar twins
// follow through enabledChanged.
void MainForm::UpdateActions() {
  // Only this pass sets the actions' enabled states, so they are as the
  // last state written left them.
  const ActionState state = CurrentActionState();
  if (!action_gate_.Changed(state)) return;
  for (const FunctionAction& spec : FunctionActions()) {
    FindAction(spec.name)->setEnabled(RuleHolds(spec.rule, state));
  }
}

// Returns the save and clear operations for the message log or the event log; save asks for the
// file name through AskLogFileName.
LogTab MainForm::LogTabOf(bool messages) {
  const core::LogFileChooser choose = [this] { return AskLogFileName(this); };
  if (messages) {
    return {[this, choose] { return core_.Messages().SaveToFile(choose); }, [this] { core_.Messages().Clear(); }};
  }
  return {[this, choose] { return core_.Events().SaveToFile(choose); }, [this] { core_.Events().Clear(); }};
}

// Action states are recomputed only when Clear reports true, as an empty log disables its
// commands.
void MainForm::ClearLog(bool messages) {
  if (LogCommands(core_.Texts(), boxes_).Clear(LogTabOf(messages))) UpdateActions();
}

void MainForm::SaveLog(bool messages) { LogCommands(core_.Texts(), boxes_).Save(LogTabOf(messages)); }

// Walks the top-level items in display order and collects the device position stored on each
// selected row.
std::vector<core::DevicePos> MainForm::SelectedDevices() const {
  // The view's order, not the order of clicking.
  std::vector<core::DevicePos> out;
  for (int i = 0; i < m_mag_view->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = m_mag_view->topLevelItem(i);
    if (item->isSelected()) out.push_back(item->data(0, kRoleDevicePos).toInt());
  }
  return out;
}

// The rows are rebuilt from the list; the keeper records selection and current row by device
// position before clear, and Restore reselects them after the re-sort.
void MainForm::RefreshDeviceView() {
  device_rows_ = BuildDeviceRows(core_.List());
  // The same devices stay selected, and the same one current.
  RowSelectionKeeper selection(*m_mag_view, kRoleDevicePos);
  // Painting is off while the rows are replaced, so the view repaints once instead of once per
  // item.
  m_mag_view->setUpdatesEnabled(false);
  m_mag_view->clear();
  const QIcon device_image = ProgramImages().MagImage(kMagImageDevice);
  for (const DeviceRow& row : device_rows_) {
    auto* item = new QTreeWidgetItem(m_mag_view);
    for (int c = 0; c < 5; ++c) item->setText(c, QString::fromStdString(row.cells[c]));
    item->setIcon(0, device_image);
    item->setData(0, kRoleManagedIndex, row.managed_index);
    item->setData(0, kRoleDevicePos, row.pos);
  }
  // Reapplies the view's sort column, since the rows arrive in list order.
  m_mag_view->SortAgain();
  selection.Restore();
  m_mag_view->setUpdatesEnabled(true);
  UpdateActions();
}

// The form is scoped so it is destroyed before waiting; each pass handles events other than user
// input for up to 5 ms, then sleeps 2 ms, until the search reports finished.
void MainForm::RunSearch(std::uint32_t target) {
  ListSearchSource source(core_.List());
  {
    EnumForm form(source, target, this);
    form.exec();
  }
  // A stopped search ends at its next callback; the results are read only
  // after that. The window keeps painting meanwhile, without user input.
  while (!source.SearchFinished()) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
    QThread::msleep(2);
  }
}

// The load form labels each job's device through the record info at its position.
int MainForm::RunJobList(JobListRunner& runner) {
  LoadStatForm form(runner, this,
                    [this](core::DevicePos pos) { return DeviceLabel(core_.List().Records().InfoAt(pos)); });
  return form.exec();
}

// Anything but OK, such as Cancel, gives no address.
std::optional<std::string> MainForm::AskIpAddress() {
  AddIpForm form(boxes_, this);
  if (form.exec() != kModalOk) return std::nullopt;
  return form.m_newip->text().toStdString();
}

std::optional<std::string> MainForm::AskPassword() {
  PassForm form(this);
  if (form.exec() != kModalOk) return std::nullopt;
  return form.m_pass->text().toStdString();
}

AddDevicesOutcome MainForm::RunAddDevices(AddDevicesMode mode, MonitorKind kind) {
  return RunAddDevicesForm(mode, kind, core_.List(), core_.ComMapping(), boxes_,
                           [this] { commands_->RescanDevices(); }, this);
}

// An unknown position shows nothing.
void MainForm::ShowLocate(core::DevicePos pos) {
  const core::DeviceRecord* record = core_.List().Records().At(pos);
  if (record == nullptr) return;
  LocateForm form(*record, core_.List().Records().InfoAt(pos), this);
  form.exec();
}

int MainForm::RunCfgDialog(CfgDialog& dialog) {
  CfgForm form(dialog, boxes_, this);
  return form.exec();
}

// kinds is passed to FileSelect; the file name is read from it only after OK.
std::optional<std::string> MainForm::ChooseFile(std::uint8_t kinds) {
  FileSelect select(kinds, *chooser_, boxes_);
  FileSelectForm form(select, this);
  if (form.exec() != kModalOk) return std::nullopt;
  return select.FileName();
}

// Returns one address per grid row, in the grid's row order, or nothing when the form was not
// confirmed.
std::optional<std::vector<std::string>> MainForm::AskAddresses(const std::vector<core::DevicePos>& devices) {
  AssignIpGrid grid(core_.Texts(), boxes_);
  grid.SetDevices(core_.List().Records(), devices);
  AssignIpForm form(grid, this);
  if (form.exec() != kModalOk) return std::nullopt;
  std::vector<std::string> addresses;
  for (const AssignIpRow& row : grid.Rows()) addresses.push_back(row.ip);
  return addresses;
}

void MainForm::RunUpgradeStatus(UpgradeStatus& status) {
  StatusForm form(status, core_.List().Records(), this);
  form.exec();
}

}  // namespace lv::ui
