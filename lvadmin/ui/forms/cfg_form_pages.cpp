// The widgets of the configuration dialog, page by page.
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTabBar>
#include <QVBoxLayout>
#include <tuple>

#include "lvadmin/ui/forms/cfg_form.h"
#include "lvadmin/ui/forms/dialog_parts.h"
#include "lvadmin/ui/forms/locale_date_time.h"
#include "lvadmin/ui/forms/report_columns.h"

namespace lv::ui {

using namespace parts;

namespace {

// Copies a fixed column table into the vector that NewList and AddReportColumns take.
template <std::size_t N>
std::vector<int> Columns(const std::array<int, N>& numbers) {
  return std::vector<int>(numbers.begin(), numbers.end());
}

// A row of buttons at the right under a list.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
  // The stretch before the buttons pushes them to the right edge.
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (QPushButton* b : buttons) row->addWidget(b);
  return row;
}

}  // namespace

// Every numbered caption on the pages is made through numbered_.
QLabel* CfgForm::NewLabel(QWidget* parent, const QString& caption) { return numbered_.Label(parent, caption); }

QWidget* CfgForm::Page(const char* name) {
  auto* page = new QWidget;
  page->setObjectName(name);
  // The layout made with page as parent becomes page->layout(), which AddGroup and the builders
  // cast to QVBoxLayout, so any page passed to AddGroup must come from here.
  new QVBoxLayout(page);
  return page;
}

// Takes the object names of the Modify box and group from kGroupTable at tag - 1. It stores both
// widgets at that index so ModifyBox and GroupOf find them, and marks both with the groupTag
// property; tag 1 uses index 0.
QGroupBox* CfgForm::AddGroup(QWidget* page, int tag, const QString& caption) {
  const GroupRow& row = kGroupTable[static_cast<std::size_t>(tag - 1)];
  QCheckBox* box = Check(page, std::string(row.modify_box).c_str(), "Modify");
  box->setProperty("groupTag", tag);
  QGroupBox* group = Group(page, std::string(row.group_box).c_str(), caption);
  group->setProperty("groupTag", tag);
  modify_[static_cast<std::size_t>(tag - 1)] = box;
  groups_[static_cast<std::size_t>(tag - 1)] = group;
  // The Modify box sits right on top of its group, the pairs apart.
  auto* pair = new QVBoxLayout;
  pair->setSpacing(2);
  pair->addWidget(box);
  pair->addWidget(group);
  auto* column = static_cast<QVBoxLayout*>(page->layout());
  // Space is added only before the second and later pairs, and it is the column's spacing plus 6
  // pixels.
  if (column->count() > 0) column->addSpacing(column->spacing() + 6);
  column->addLayout(pair);
  return group;
}

std::pair<QTreeWidget*, QPushButton*> CfgForm::AddListWithButton(QWidget* group, const char* list_name,
                                                                 const std::vector<int>& columns,
                                                                 const char* button_name, const QString& caption) {
  // The accessible-IP group already has a column holding its Enable box, so the list and button go
  // under it; the port-event and Digital IO groups get a new column here.
  auto* column = qobject_cast<QVBoxLayout*>(group->layout());
  if (column == nullptr) column = new QVBoxLayout(group);
  QTreeWidget* list = NewList(group, list_name, columns);
  QPushButton* button = Button(group, button_name, caption);
  column->addWidget(list);
  column->addLayout(ButtonRow({button}));
  return {list, button};
}

CfgForm::ListPage CfgForm::BuildListPage(const char* page_name, int tag, const char* list_name,
                                         const std::vector<int>& columns, const char* settings_name,
                                         const char* view_name) {
  ListPage p;
  p.page = Page(page_name);
  // The group caption is empty. Settings stays inside the group under its list, while View
  // Settings sits under the group on the page.
  p.group = AddGroup(p.page, tag, "");
  std::tie(p.list, p.settings) = AddListWithButton(p.group, list_name, columns, settings_name, "Settings");
  p.view = Button(p.page, view_name, "View Settings");
  static_cast<QVBoxLayout*>(p.page->layout())->addLayout(ButtonRow({p.view}));
  return p;
}

QTreeWidget* CfgForm::NewList(QWidget* parent, const char* name, const std::vector<int>& columns) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(name);
  // No tree decoration, since every list is flat rows; the last column stretches to fill the
  // width.
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setAllColumnsShowFocus(true);
  list->header()->setStretchLastSection(true);
  AddReportColumns(*list, columns);
  return list;
}

void CfgForm::BuildForm() {
  setObjectName("m_cfg_form");
  setWindowTitle("Configuration");
  // Stored as a property on the dialog for the help lookup to read.
  setProperty("helpContext", kContextCfgDialog);
  // The settings of a group not ticked are read, not edited.
  ShowDisabledValuesReadable(this);

  auto* layout = new QVBoxLayout(this);
  m_cfg_page = new QTabWidget(this);
  m_cfg_page->setObjectName("m_cfg_page");
  // On a narrow screen the tabs that do not fit are reached by the
  // scroll buttons at the tab bar's end.
  m_cfg_page->setUsesScrollButtons(true);
  // The tab order fixes the page indexes: OnPageChanged compares the current index with
  // kPagePassword, and ShowPage takes indexes from dialog_, so those must match the order here.
  m_cfg_page->addTab(ScrolledPage(BuildBasicPage()), "Basic");
  m_cfg_page->addTab(ScrolledPage(BuildNetworkPage()), "Network");
  m_cfg_page->addTab(ScrolledPage(BuildSerialPage()), "Serial");
  m_cfg_page->addTab(ScrolledPage(BuildOpModePage()), "Operating Mode");
  m_cfg_page->addTab(ScrolledPage(BuildIpFilterPage()), "Accessible IPs");
  m_cfg_page->addTab(ScrolledPage(BuildAutoWarningPage()), "Auto Warning");
  m_cfg_page->addTab(ScrolledPage(BuildIpReportPage()), "IP Address Report");
  m_cfg_page->addTab(ScrolledPage(BuildPasswordPage()), "Password");
  m_cfg_page->addTab(ScrolledPage(BuildDioPage()), "Digital IO");
  layout->addWidget(m_cfg_page, 1);
  // The tip text is set in Load from dialog_.TipText.
  m_cfg_tip = Label(this, "m_cfg_tip", "");
  m_cfg_tip->setWordWrap(true);
  layout->addWidget(m_cfg_tip);
  layout->addWidget(BuildBottom());
  // Wide enough for every tab where the screen allows (the window is cut to
  // the screen when shown; the tab bar then scrolls).
  if (const QTabBar* tabs = m_cfg_page->findChild<QTabBar*>()) {
    const QMargins m = layout->contentsMargins();
    resize(sizeHint().expandedTo(QSize(tabs->sizeHint().width() + m.left() + m.right() + 8, 0)));
  }
}

QWidget* CfgForm::BuildBasicPage() {
  QWidget* page = Page("TabSheet1");
  QGroupBox* name = AddGroup(page, kTagName, "");
  auto* name_form = new QFormLayout(name);
  m_svr_name = Edit(name, "m_svr_name", 39);
  name_form->addRow(NewLabel(name, "Server Name"), m_svr_name);

  QGroupBox* time = AddGroup(page, kTagTime, "");
  auto* time_form = new QFormLayout(time);
  m_tm_svr = Edit(time, "m_tm_svr", 39);
  m_tm_zone = Combo(time, "m_tm_zone", Items(kZoneNames));
  // The zone combo is sized for 30 characters instead of its longest name.
  m_tm_zone->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  m_tm_zone->setMinimumContentsLength(30);
  m_dsdate = new QDateEdit(time);
  m_dsdate->setObjectName("m_dsdate");
  // The locale's short date, as the status bar and the logs write dates.
  m_dsdate->setDisplayFormat(DateEditFormat());
  // The date picker accepts any date from 1900-01-01 to 9999-12-31.
  m_dsdate->setDateRange(QDate(1900, 1, 1), QDate(9999, 12, 31));
  m_dsdate->setCalendarPopup(true);
  m_dstime = new QTimeEdit(time);
  m_dstime->setObjectName("m_dstime");
  // Whole seconds at most, which is why ReadDateTime keeps the shown milliseconds.
  m_dstime->setDisplayFormat(LongTimeFormat());
  time_form->addRow(NewLabel(time, "Time Server"), m_tm_svr);
  time_form->addRow(NewLabel(time, "Time Zone"), m_tm_zone);
  time_form->addRow(NewLabel(time, "Local Date"), m_dsdate);
  time_form->addRow(NewLabel(time, "Local Time"), m_dstime);

  QGroupBox* console = AddGroup(page, kTagConsole, "");
  auto* console_column = new QVBoxLayout(console);
  m_web = Check(console, "m_web", "Enable Web Console");
  m_telnet = Check(console, "m_telnet", "Enable Telnet Console");
  console_column->addWidget(m_web);
  console_column->addWidget(m_telnet);
  // The stretch keeps the groups at the top of a tall page.
  static_cast<QVBoxLayout*>(page->layout())->addStretch();
  return page;
}

QWidget* CfgForm::BuildNetworkPage() {
  QWidget* page = Page("TabSheet2");
  QGroupBox* ip = AddGroup(page, kTagIp, "");
  auto* ip_form = new QFormLayout(ip);
  m_ip = Edit(ip, "m_ip", 15);
  ip_form->addRow(NewLabel(ip, "IP Address"), m_ip);

  QGroupBox* network = AddGroup(page, kTagNetwork, "");
  auto* network_form = new QFormLayout(network);
  m_mask = Edit(network, "m_mask", 15);
  m_gateway = Edit(network, "m_gateway", 15);
  m_dns1 = Edit(network, "m_dns1", 15);
  m_dns2 = Edit(network, "m_dns2", 15);
  m_ipcfg = Combo(network, "m_ipcfg", Items(kIpConfigNames));
  network_form->addRow(NewLabel(network, "Netmask"), m_mask);
  network_form->addRow(NewLabel(network, "Gateway"), m_gateway);
  network_form->addRow(NewLabel(network, "DNS Server 1"), m_dns1);
  network_form->addRow(NewLabel(network, "DNS Server 2"), m_dns2);
  network_form->addRow(NewLabel(network, "IP Configuration"), m_ipcfg);

  QGroupBox* snmp = AddGroup(page, kTagSnmp, "");
  auto* snmp_form = new QFormLayout(snmp);
  m_enable_snmp = Check(snmp, "m_enable_snmp", "Enable SNMP ");
  m_community = Edit(snmp, "m_community", 31);
  m_contact = Edit(snmp, "m_contact", 39);
  m_location = Edit(snmp, "m_location", 39);
  // The check box takes a whole row with no label beside it.
  snmp_form->addRow(m_enable_snmp);
  snmp_form->addRow(NewLabel(snmp, "Community Name"), m_community);
  snmp_form->addRow(NewLabel(snmp, "Contact"), m_contact);
  snmp_form->addRow(NewLabel(snmp, "Location"), m_location);
  static_cast<QVBoxLayout*>(page->layout())->addStretch();
  return page;
}

QWidget* CfgForm::BuildSerialPage() {
  const ListPage p = BuildListPage("TabSheet3", kTagSerial, "m_serlist", Columns(kSerialColumns), "m_port_set",
                                   "m_port_view");
  // Copies the four parts into the members that Connect and ApplyModifyStates use.
  std::tie(m_ser_grp, m_serlist, m_port_set, m_port_view) = std::tie(p.group, p.list, p.settings, p.view);
  return p.page;
}

QWidget* CfgForm::BuildOpModePage() {
  const ListPage p = BuildListPage("TabSheet4", kTagOpMode, "m_opmode_list", Columns(kOpModeColumns), "m_opmode_set",
                                   "m_opmode_view");
  std::tie(m_opmode_grp, m_opmode_list, m_opmode_set, m_opmode_view) = std::tie(p.group, p.list, p.settings, p.view);
  return p.page;
}

QWidget* CfgForm::BuildIpFilterPage() {
  QWidget* page = Page("TabSheet5");
  QGroupBox* group = AddGroup(page, kTagIpFilter, "");
  auto* column = new QVBoxLayout(group);
  m_sec_enable = Check(group, "m_sec_enable", "Enable");
  column->addWidget(m_sec_enable);
  // Added under the Enable box in the column made just above.
  std::tie(m_ipfilter_list, m_ipfilter_set) =
      AddListWithButton(group, "m_ipfilter_list", Columns(kIpFilterColumns), "m_ipfilter_set", "Setting");
  return page;
}

QWidget* CfgForm::BuildAutoWarningPage() {
  // Not made with Page: this page has no group of its own, only the inner tab widget.
  auto* page = new QWidget;
  page->setObjectName("TabSheet6");
  auto* outer = new QVBoxLayout(page);
  m_warn_page = new QTabWidget(page);
  m_warn_page->setObjectName("m_warn_page");
  outer->addWidget(m_warn_page);

  QWidget* mail_page = Page("TabSheet10");
  QGroupBox* mail = AddGroup(mail_page, kTagMail, "");
  auto* mail_form = new QFormLayout(mail);
  m_mail_svr = Edit(mail, "m_mail_svr", 39);
  m_from_addr = Edit(mail, "m_from_addr", 63);
  mail_form->addRow(NewLabel(mail, "Mail Server"), m_mail_svr);
  mail_form->addRow(NewLabel(mail, "From E-Mail Address:"), m_from_addr);
  for (std::size_t i = 0; i < m_to_addr.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    m_to_addr[i] = Edit(mail, ("m_to_addr" + n).c_str(), 63);
    mail_form->addRow(NewLabel(mail, QString::fromStdString("To E-Mail Address " + n + ":")), m_to_addr[i]);
  }
  QGroupBox* account = AddGroup(mail_page, kTagMailAccount, "");
  auto* account_row = new QHBoxLayout(account);
  m_authmail = Check(account, "m_authmail", "Mail Server Authentication");
  m_mailpass_set = Button(account, "m_mailpass_set", "Setup");
  account_row->addWidget(m_authmail);
  account_row->addStretch();
  account_row->addWidget(m_mailpass_set);
  QGroupBox* trap = AddGroup(mail_page, kTagTrap, "");
  auto* trap_form = new QFormLayout(trap);
  m_trap = Edit(trap, "m_trap", 39);
  trap_form->addRow(NewLabel(trap, "Trap Server"), m_trap);
  static_cast<QVBoxLayout*>(mail_page->layout())->addStretch();
  m_warn_page->addTab(mail_page, "E-Mail and SNMP Trap Settings");

  // The Event tab is the second inner tab.
  QWidget* event_page = Page("TabSheet11");
  QGroupBox* alerts = AddGroup(event_page, kTagAlert, "");
  auto* grid = new QGridLayout(alerts);
  grid->addWidget(NewLabel(alerts, "Mail"), 0, 1, Qt::AlignHCenter);
  grid->addWidget(NewLabel(alerts, "Trap"), 0, 2, Qt::AlignHCenter);
  const char* events[5] = {"Cold Start", "Warm Start", "Authentication Failure", "IP Address Changed",
                           "Password Changed"};
  // All five events get a mail box, but only the first three (Cold Start, Warm Start,
  // Authentication Failure) get a trap box. Their bits are 1 << i: 1, 2, 4, 8 and 16 for the mail
  // boxes, and 1, 2 and 4 for the trap boxes.
  for (int i = 0; i < 5; ++i) {
    const auto k = static_cast<std::size_t>(i);
    grid->addWidget(NewLabel(alerts, events[i]), i + 1, 0);
    // Each box carries its event's bit.
    m_mail[k] = Check(alerts, ("m_mail" + std::to_string(i + 1)).c_str(), "");
    m_mail[k]->setProperty("alertBit", 1 << i);
    grid->addWidget(m_mail[k], i + 1, 1, Qt::AlignHCenter);
    if (i < 3) {
      m_trap_box[k] = Check(alerts, ("m_trap" + std::to_string(i + 1)).c_str(), "");
      m_trap_box[k]->setProperty("alertBit", 1 << i);
      grid->addWidget(m_trap_box[k], i + 1, 2, Qt::AlignHCenter);
    }
  }
  // The boxes stand beside their events' names, the free room at the right.
  grid->setHorizontalSpacing(24);
  // The empty fourth column takes all free width.
  grid->setColumnStretch(3, 1);
  static_cast<QVBoxLayout*>(event_page->layout())->addStretch();
  m_warn_page->addTab(event_page, "Event");

  // The third inner tab, which Load hides or shows through kPagePortEvent, so that constant must
  // be this tab's index.
  m_portevent_tab = Page("m_portevent_tab");
  QGroupBox* port_alerts = AddGroup(m_portevent_tab, kTagPortAlert, "");
  std::tie(m_palert_list, m_palert_set) =
      AddListWithButton(port_alerts, "m_palert_list", Columns(kPortAlertColumns), "m_palert_set", "Setting");
  // Several port alerts can always be selected; the serial and operating-mode lists instead get
  // their mode from ApplyModifyStates.
  m_palert_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_warn_page->addTab(m_portevent_tab, "Port Event");
  return page;
}

QWidget* CfgForm::BuildIpReportPage() {
  QWidget* page = Page("TabSheet7");
  QGroupBox* group = AddGroup(page, kTagIpReport, "");
  auto* grid = new QGridLayout(group);
  m_iploc_svr = Edit(group, "m_iploc_svr", 39);
  m_iploc_port = Edit(group, "m_iploc_port", 5);
  m_iploc_port->setMaximumWidth(70);
  m_iploc_period = Edit(group, "m_iploc_period", 2);
  m_iploc_period->setMaximumWidth(40);
  // Row 0 holds the server, a ":" caption and the port. Row 1 holds the period with its range
  // caption, spread over columns 1 to 3.
  grid->addWidget(NewLabel(group, "Auto Report To "), 0, 0);
  grid->addWidget(m_iploc_svr, 0, 1);
  grid->addWidget(NewLabel(group, ":"), 0, 2);
  grid->addWidget(m_iploc_port, 0, 3);
  grid->addWidget(NewLabel(group, "Auto Report Period"), 1, 0);
  auto* period_row = new QHBoxLayout;
  period_row->addWidget(m_iploc_period);
  period_row->addWidget(NewLabel(group, "(0-99 sec)"));
  period_row->addStretch();
  grid->addLayout(period_row, 1, 1, 1, 3);
  // Only the server column stretches, so the port and period fields keep their capped widths.
  grid->setColumnStretch(1, 1);
  static_cast<QVBoxLayout*>(page->layout())->addStretch();
  return page;
}

QWidget* CfgForm::BuildPasswordPage() {
  QWidget* page = Page("TabSheet8");
  QGroupBox* group = AddGroup(page, kTagPassword, "");
  auto* form = new QFormLayout(group);
  m_newpass = Edit(group, "m_newpass", 15);
  m_newpass2 = Edit(group, "m_newpass2", 15);
  // Both password fields hide what is typed; Read still takes their plain text.
  m_newpass->setEchoMode(QLineEdit::Password);
  m_newpass2->setEchoMode(QLineEdit::Password);
  form->addRow(NewLabel(group, "New Password"), m_newpass);
  form->addRow(NewLabel(group, "Confirm Password"), m_newpass2);
  static_cast<QVBoxLayout*>(page->layout())->addStretch();
  return page;
}

QWidget* CfgForm::BuildDioPage() {
  QWidget* page = Page("TabSheet9");
  QGroupBox* group = AddGroup(page, kTagDio, "");
  std::tie(m_dio_list, m_dio_set) = AddListWithButton(group, "m_dio_list", Columns(kDioColumns), "m_dio_set", "Setting");
  static_cast<QVBoxLayout*>(page->layout())->addStretch();
  return page;
}

QWidget* CfgForm::BuildBottom() {
  // Under the pages: the Information group, and OK and Cancel.
  auto* side = new QWidget(this);
  auto* row = new QHBoxLayout(side);
  row->setContentsMargins(0, 0, 0, 0);
  m_info = Group(side, "m_info", "Information");
  auto* grid = new QGridLayout(m_info);
  const char* captions[4] = {"Model Name", "MAC Address", "Serial Number", "Firmware Ver."};
  const char* names[4] = {"m_model", "m_mac", "m_sno", "m_ver"};
  // The value labels are set through pointers to the members, so one loop fills all four.
  QLabel** values[4] = {&m_model, &m_mac, &m_sno, &m_ver};
  for (int i = 0; i < 4; ++i) {
    // Two pairs per row: i = 0 goes to row 0, columns 0 and 1; i = 1 to row 0, columns 3 and 4; i
    // = 2 to row 1, columns 0 and 1; i = 3 to row 1, columns 3 and 4.
    grid->addWidget(NewLabel(m_info, captions[i]), i / 2, 3 * (i % 2));
    *values[i] = Label(m_info, names[i], "");
    (*values[i])->setTextInteractionFlags(Qt::TextSelectableByMouse);
    (*values[i])->setMinimumWidth(150);
    grid->addWidget(*values[i], i / 2, 3 * (i % 2) + 1);
  }
  // Column 2 holds nothing and serves only as a 24-pixel gap between the pairs.
  grid->setColumnMinimumWidth(2, 24);
  row->addWidget(m_info, 1);
  auto* buttons = new QVBoxLayout;
  m_okbtn = Button(side, "m_okbtn", "OK");
  // As the default button, OK is pressed by Enter in fields that do not use the key themselves.
  m_okbtn->setDefault(true);
  m_cancelbtn = Button(side, "m_cancelbtn", "Cancel");
  buttons->addStretch();
  buttons->addWidget(m_okbtn);
  buttons->addWidget(m_cancelbtn);
  row->addLayout(buttons);
  return side;
}

}  // namespace lv::ui
