/*
 * Copies the configuration dialog's values between its widgets and a CfgDialog, which decides
 * every rule. The constructor builds the pages, wires the signals, localizes the form and applies
 * the Modify states. The values are loaded only at the first show. A click on a Modify box goes to
 * dialog_, and ApplyModifyStates then works out every box, group, list selection mode and button
 * again from dialog_. OK reads all widgets into a CfgFields for dialog_.Ok and closes with 1, or
 * moves to the page and field it names. Each sub-dialog opener hands the selected rows to dialog_,
 * runs its form modally and refills the lists. shown_ keeps the loaded values, which Read and
 * ReadDateTime fall back on.
 */
#include "lvadmin/ui/forms/cfg_form.h"

#include <QSignalBlocker>
#include <algorithm>

#include "lvadmin/ui/forms/cfg_small_forms.h"
#include "lvadmin/ui/forms/dialog_parts.h"
#include "lvadmin/ui/forms/mail_pass_form.h"
#include "lvadmin/ui/forms/opmode_form.h"
#include "lvadmin/ui/forms/port_form.h"
#include "lvadmin/ui/forms/qt_localizable.h"
#include "lvadmin/uikit/keyboard_twins.h"

namespace lv::ui {

using parts::SetText;
using parts::TextOf;

CfgForm::CfgForm(CfgDialog& dialog, MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), dialog_(dialog), boxes_(boxes) {
  // BuildForm sets the widget pointers and the modify_ and groups_ arrays that Connect and
  // ApplyModifyStates use, so it must run first.
  BuildForm();
  Connect();
  LocalizeQtForm(*this);
  // As the form is made: every group disabled, every Modify box unticked.
  ApplyModifyStates();
}

void CfgForm::Connect() {
  for (int tag = 1; tag <= kTagCount; ++tag) {
    // The lambda captures tag by value, so each box reports its own tag. clicked, unlike toggled,
    // is not emitted by the setChecked calls in ApplyModifyStates, so re-applying the states does
    // not loop back here.
    connect(ModifyBox(tag), &QCheckBox::clicked, this, [this, tag](bool checked) { OnModifyClicked(tag, checked); });
  }
  // toggled also fires on setChecked, so loading the authentication box in Load enables or
  // disables the Setup button too.
  connect(m_authmail, &QCheckBox::toggled, m_mailpass_set, &QWidget::setEnabled);
  // activated fires only for the user's choice, so setting the zone in Load does not move the
  // shown time.
  connect(m_tm_zone, &QComboBox::activated, this, &CfgForm::OnZoneChanged);
  // Fires for the user's tab changes and for ShowPage's; OnPageChanged tells them apart through
  // moving_page_.
  connect(m_cfg_page, &QTabWidget::currentChanged, this, &CfgForm::OnPageChanged);
  connect(m_port_set, &QPushButton::clicked, this, &CfgForm::OpenSerial);
  connect(m_port_view, &QPushButton::clicked, this, &CfgForm::OpenSerial);
  connect(m_serlist, &QTreeWidget::itemDoubleClicked, this, &CfgForm::OpenSerial);
  connect(m_opmode_set, &QPushButton::clicked, this, &CfgForm::OpenOpMode);
  connect(m_opmode_view, &QPushButton::clicked, this, &CfgForm::OpenOpMode);
  connect(m_opmode_list, &QTreeWidget::itemDoubleClicked, this, &CfgForm::OpenOpMode);
  connect(m_palert_set, &QPushButton::clicked, this, &CfgForm::OpenPortAlert);
  connect(m_palert_list, &QTreeWidget::itemDoubleClicked, this, &CfgForm::OpenPortAlert);
  connect(m_mailpass_set, &QPushButton::clicked, this, &CfgForm::OpenMailSetup);
  connect(m_ipfilter_set, &QPushButton::clicked, this, &CfgForm::OpenIpRule);
  connect(m_ipfilter_list, &QTreeWidget::itemDoubleClicked, this, &CfgForm::OpenIpRule);
  connect(m_dio_set, &QPushButton::clicked, this, &CfgForm::OpenDio);
  connect(m_dio_list, &QTreeWidget::itemDoubleClicked, this, &CfgForm::OpenDio);
  for (QTreeWidget* list : {m_serlist, m_opmode_list, m_palert_list, m_ipfilter_list, m_dio_list}) {
    uikit::EnterActsAsDoubleClick(*list);
  }
  connect(m_okbtn, &QPushButton::clicked, this, &CfgForm::OnOk);
  // Cancel goes through reject, which ends the dialog with 2.
  connect(m_cancelbtn, &QPushButton::clicked, this, &CfgForm::reject);
}

// --- show ----------------------------------------------------------------------

void CfgForm::showEvent(QShowEvent* event) {
  // showEvent comes on every show; loading only the first time keeps edits made before a later
  // hide and show.
  if (!loaded_) {
    loaded_ = true;
    Load();
  }
  QDialog::showEvent(event);
}

void CfgForm::Load() {
  LoadRows();
  m_warn_page->setTabVisible(kPagePortEvent, dialog_.PortEventPageVisible());
  const CfgInfo info = dialog_.Info();
  // An empty caption keeps the group's own "Information" title.
  if (!info.caption.empty()) m_info->setTitle(QString::fromStdString(info.caption));
  m_model->setText(QString::fromStdString(info.model));
  m_mac->setText(QString::fromStdString(info.mac));
  m_sno->setText(QString::fromStdString(info.serial_number));
  m_ver->setText(QString::fromStdString(info.version));

  // Kept so Read can fall back on the loaded values and ReadDateTime can keep their milliseconds.
  shown_ = dialog_.Show();
  const CfgFields& f = shown_;
  SetText(m_svr_name, f.server_name);
  m_web->setChecked(f.web);
  m_telnet->setChecked(f.telnet);
  ShowDateTime(f.date_time);
  m_tm_zone->setCurrentIndex(f.zone_item);
  SetText(m_tm_svr, f.time_server);
  SetText(m_ip, f.ip);
  SetText(m_mask, f.netmask);
  SetText(m_gateway, f.gateway);
  SetText(m_dns1, f.dns1);
  SetText(m_dns2, f.dns2);
  m_ipcfg->setCurrentIndex(f.ip_config_item);
  m_enable_snmp->setChecked(f.enable_snmp);
  SetText(m_community, f.community);
  SetText(m_contact, f.contact);
  SetText(m_location, f.location);
  SetText(m_trap, f.trap_server);
  SetText(m_mail_svr, f.mail_server);
  m_authmail->setChecked(f.mail_auth);
  SetText(m_from_addr, f.from_address);
  // These loops index f's arrays by the widget arrays' sizes: 4 addresses, 5 mail boxes and 3 trap
  // boxes.
  for (std::size_t i = 0; i < m_to_addr.size(); ++i) SetText(m_to_addr[i], f.to_address[i]);
  m_sec_enable->setChecked(f.ip_filter_enable);
  for (std::size_t i = 0; i < m_mail.size(); ++i) m_mail[i]->setChecked(f.mail_alert[i]);
  for (std::size_t i = 0; i < m_trap_box.size(); ++i) m_trap_box[i]->setChecked(f.trap_alert[i]);
  SetText(m_iploc_svr, f.report_server);
  SetText(m_iploc_port, f.report_port);
  SetText(m_iploc_period, f.report_period);
  SetText(m_newpass, f.new_password);
  SetText(m_newpass2, f.confirm_password);
  m_cfg_tip->setText(QString::fromStdString(dialog_.TipText()));
  // Loading does not change the Modify states, but the boxes and groups are set from dialog_ again
  // once the values are in.
  ApplyModifyStates();
}

// Clears the list and adds one item per row, with cell c in column c. Only when checkable is set
// does column 0 get a check box from row.checked; LoadRows sets it only for the accessible-IP
// rules.
void CfgForm::FillRows(QTreeWidget* list, const std::vector<CfgRow>& rows, bool checkable) {
  list->clear();
  for (const CfgRow& row : rows) {
    auto* item = new QTreeWidgetItem(list);
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
      item->setText(static_cast<int>(c), QString::fromStdString(row.cells[c]));
    }
    if (checkable) item->setCheckState(0, row.checked ? Qt::Checked : Qt::Unchecked);
  }
}

void CfgForm::LoadRows() {
  FillRows(m_ipfilter_list, dialog_.IpFilterRows(), true);
  FillRows(m_opmode_list, dialog_.OpModeRows(), false);
  FillRows(m_palert_list, dialog_.PortAlertRows(), false);
  FillRows(m_dio_list, dialog_.DioRows(), false);
  FillRows(m_serlist, dialog_.SerialRows(), false);
}

// --- Modify boxes --------------------------------------------------------------

void CfgForm::OnModifyClicked(int tag, bool checked) {
  dialog_.SetModify(tag, checked);
  ApplyModifyStates();
}

// Each box is set from dialog_.Modify rather than left as clicked, so a tick that dialog_ does not
// take shows as unticked again.
void CfgForm::ApplyModifyStates() {
  for (int tag = 1; tag <= kTagCount; ++tag) {
    QCheckBox* box = ModifyBox(tag);
    box->setChecked(dialog_.Modify(tag));
    box->setEnabled(dialog_.ModifyBoxEnabled(tag));
    GroupOf(tag)->setEnabled(dialog_.GroupBoxEnabled(tag));
  }
  // The port lists stay browsable; several ports are set together only
  // while their group is ticked.
  const std::pair<int, QTreeWidget*> lists[] = {{kTagSerial, m_serlist}, {kTagOpMode, m_opmode_list}};
  for (const auto& [tag, list] : lists) {
    const bool multi = dialog_.PortListMultiSelect(tag);
    // When multi-selection is turned off, only the current item stays selected: with rows 1, 2 and
    // 3 selected and row 3 current, only row 3 remains, and none remains when no item is current.
    if (!multi && list->selectedItems().size() > 1) {
      QTreeWidgetItem* keep = list->currentItem();
      list->clearSelection();
      if (keep != nullptr) keep->setSelected(true);
    }
    list->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  }
  m_port_set->setEnabled(dialog_.SettingsButtonEnabled(kTagSerial));
  m_port_view->setEnabled(dialog_.ViewButtonEnabled(kTagSerial));
  m_opmode_set->setEnabled(dialog_.SettingsButtonEnabled(kTagOpMode));
  m_opmode_view->setEnabled(dialog_.ViewButtonEnabled(kTagOpMode));
  // Repeats the toggled connection for states set without a toggle, such as right after
  // construction.
  m_mailpass_set->setEnabled(m_authmail->isChecked());
}

// --- time zone, pages ----------------------------------------------------------

DeviceDateTime CfgForm::ReadDateTime() const {
  const QDate date = m_dsdate->date();
  const QTime time = m_dstime->time();
  // Milliseconds start at 0 because the pickers cannot show them.
  DeviceDateTime t{date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(), 0};
  // The pickers show whole seconds: an unchanged time keeps its milliseconds.
  const DeviceDateTime& s = shown_.date_time;
  // Only the time of day is compared: shown 10:15:30.250 and unchanged gives 250, while 10:15:31
  // gives 0.
  if (t.hour == s.hour && t.minute == s.minute && t.second == s.second) t.millisecond = s.millisecond;
  return t;
}

void CfgForm::ShowDateTime(const DeviceDateTime& t) {
  m_dsdate->setDate(QDate(t.year, t.month, t.day));
  m_dstime->setTime(QTime(t.hour, t.minute, t.second));
}

void CfgForm::OnZoneChanged(int item) {
  // dialog_ works out the moved time from the new zone and the pickers' time. Storing it in shown_
  // lets ReadDateTime keep the moved time's milliseconds while the pickers stay as shown.
  const DeviceDateTime moved = dialog_.ZoneChanged(item, ReadDateTime());
  shown_.date_time = moved;
  ShowDateTime(moved);
}

void CfgForm::OnPageChanged(int page) {
  // ShowPage sets this flag, so a page chosen by OK's result skips the password check.
  if (moving_page_) {
    current_page_ = page;
    return;
  }
  // Leaving the Password page is checked by dialog_ with both typed passwords.
  if (current_page_ == kPagePassword &&
      !dialog_.MayLeavePage(current_page_, m_newpass->text().toStdString(), m_newpass2->text().toStdString())) {
    // The page change is refused: back to the Password page.
    const QSignalBlocker block(m_cfg_page);
    m_cfg_page->setCurrentIndex(kPagePassword);
    return;
  }
  current_page_ = page;
}

void CfgForm::ShowPage(int page, int inner_page) {
  // A negative page means the result names no page.
  if (page < 0) return;
  moving_page_ = true;
  m_cfg_page->setCurrentIndex(page);
  moving_page_ = false;
  // Taken from the tab widget rather than from page, so current_page_ matches the tab actually
  // shown.
  current_page_ = m_cfg_page->currentIndex();
  // The inner page is the Auto Warning page's own tab.
  if (inner_page >= 0) m_warn_page->setCurrentIndex(inner_page);
}

void CfgForm::Focus(CfgFocus focus) {
  QWidget* target = nullptr;
  switch (focus) {
    case CfgFocus::kIp: target = m_ip; break;
    case CfgFocus::kNetmask: target = m_mask; break;
    case CfgFocus::kGateway: target = m_gateway; break;
    case CfgFocus::kDns1: target = m_dns1; break;
    case CfgFocus::kDns2: target = m_dns2; break;
    case CfgFocus::kReportPort: target = m_iploc_port; break;
    case CfgFocus::kReportPeriod: target = m_iploc_period; break;
    case CfgFocus::kNewPassword: target = m_newpass; break;
    case CfgFocus::kMailSetup: target = m_mailpass_set; break;
    case CfgFocus::kNone: break;
  }
  // kNone leaves the focus where it is.
  if (target != nullptr) target->setFocus();
}

// --- OK ------------------------------------------------------------------------

CfgFields CfgForm::Read() const {
  const CfgFields& s = shown_;
  CfgFields f;
  f.server_name = TextOf(m_svr_name, s.server_name);
  f.time_server = TextOf(m_tm_svr, s.time_server);
  f.zone_item = m_tm_zone->currentIndex();
  f.date_time = ReadDateTime();
  f.web = m_web->isChecked();
  f.telnet = m_telnet->isChecked();
  f.ip = TextOf(m_ip, s.ip);
  f.netmask = TextOf(m_mask, s.netmask);
  f.gateway = TextOf(m_gateway, s.gateway);
  f.dns1 = TextOf(m_dns1, s.dns1);
  f.dns2 = TextOf(m_dns2, s.dns2);
  f.ip_config_item = m_ipcfg->currentIndex();
  f.enable_snmp = m_enable_snmp->isChecked();
  f.community = TextOf(m_community, s.community);
  f.contact = TextOf(m_contact, s.contact);
  f.location = TextOf(m_location, s.location);
  f.mail_server = TextOf(m_mail_svr, s.mail_server);
  f.mail_auth = m_authmail->isChecked();
  f.from_address = TextOf(m_from_addr, s.from_address);
  for (std::size_t i = 0; i < m_to_addr.size(); ++i) f.to_address[i] = TextOf(m_to_addr[i], s.to_address[i]);
  f.trap_server = TextOf(m_trap, s.trap_server);
  f.ip_filter_enable = m_sec_enable->isChecked();
  // At most 16 rule rows are read, each active when its column 0 check box is ticked.
  for (int row = 0; row < m_ipfilter_list->topLevelItemCount() && row < 16; ++row) {
    f.rule_active[static_cast<std::size_t>(row)] = m_ipfilter_list->topLevelItem(row)->checkState(0) == Qt::Checked;
  }
  for (std::size_t i = 0; i < m_mail.size(); ++i) f.mail_alert[i] = m_mail[i]->isChecked();
  for (std::size_t i = 0; i < m_trap_box.size(); ++i) f.trap_alert[i] = m_trap_box[i]->isChecked();
  f.report_server = TextOf(m_iploc_svr, s.report_server);
  // The report port, report period and both passwords are taken as typed, with no fallback to
  // shown_.
  f.report_port = m_iploc_port->text().toStdString();
  f.report_period = m_iploc_period->text().toStdString();
  f.new_password = m_newpass->text().toStdString();
  f.confirm_password = m_newpass2->text().toStdString();
  return f;
}

void CfgForm::OnOk() {
  // When OK is not accepted, the dialog stays open on the page, inner page and field that dialog_
  // names.
  const CfgOk ok = dialog_.Ok(Read());
  if (ok.accepted) {
    done(1);
    return;
  }
  ShowPage(ok.page, ok.inner_page);
  Focus(ok.focus);
}

// --- sub-dialogs ---------------------------------------------------------------

std::vector<int> CfgForm::SelectedRows(const QTreeWidget* list) const {
  // Indexes of the selected top-level items in ascending order; empty when nothing is selected.
  std::vector<int> rows;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    if (list->topLevelItem(i)->isSelected()) rows.push_back(i);
  }
  return rows;
}

void CfgForm::OpenSerial() {
  const std::vector<int> rows = SelectedRows(m_serlist);
  std::optional<PortSettingsEdit> edit = dialog_.SerialEdit(rows);
  // dialog_ decides whether the selection can be edited at all; an empty result opens nothing.
  if (!edit) return;
  PortForm form(*edit, boxes_, this);
  // The port form has to end with 1 and also hold a result.
  if (form.exec() != 1 || !form.Result()) return;
  dialog_.ApplySerial(rows, *form.Result(), form.ApplyAll());
  // FillRows clears the lists and their selection, so the three lists are refilled from dialog_
  // and the edited rows are selected again below.
  FillRows(m_serlist, dialog_.SerialRows(), false);
  FillRows(m_opmode_list, dialog_.OpModeRows(), false);
  FillRows(m_palert_list, dialog_.PortAlertRows(), false);
  for (int row : rows) m_serlist->topLevelItem(row)->setSelected(true);
}

void CfgForm::OpenOpMode() {
  const std::vector<int> rows = SelectedRows(m_opmode_list);
  std::optional<OpModeEdit> edit = dialog_.OpModeEditFor(rows);
  if (!edit) return;
  OpModeForm form(*edit, boxes_, this);
  if (form.exec() != 1 || !form.Result()) return;
  dialog_.ApplyOpMode(rows, *form.Result());
  FillRows(m_opmode_list, dialog_.OpModeRows(), false);
  for (int row : rows) m_opmode_list->topLevelItem(row)->setSelected(true);
}

void CfgForm::OpenPortAlert() {
  const std::vector<int> rows = SelectedRows(m_palert_list);
  std::optional<PortAlertFields> fields = dialog_.PortAlertShow(rows);
  if (!fields) return;
  // The form gets fields, and after OK that same object is what ApplyPortAlert receives.
  PortAlertForm form(*fields, this);
  if (form.exec() != 1) return;
  dialog_.ApplyPortAlert(rows, *fields);
  FillRows(m_palert_list, dialog_.PortAlertRows(), false);
  for (int row : rows) m_palert_list->topLevelItem(row)->setSelected(true);
}

void CfgForm::OpenMailSetup() {
  // When dialog_ does not prepare the account, the form is not opened.
  if (!dialog_.PrepareMailAccount()) return;
  MailPassForm form(this);
  form.Edit(dialog_.MailAccountRecord());
}

void CfgForm::OpenIpRule() {
  const std::vector<int> rows = SelectedRows(m_ipfilter_list);
  if (rows.empty()) return;
  // Only the first selected row is edited.
  const int row = rows.front();
  std::optional<IpRuleFields> fields = dialog_.IpRuleShow(row);
  if (!fields) return;
  // The form checks the typed rule through dialog_.CheckIpRule for the same row.
  IpFilterForm form(*fields, this, [this, row](const IpRuleFields& typed) { return dialog_.CheckIpRule(row, typed); });
  if (form.exec() != 1) return;
  dialog_.ApplyIpRule(row, *fields);
  // Only the row's texts: its check mark is the user's until OK.
  const CfgRow shown = dialog_.IpFilterRows()[static_cast<std::size_t>(row)];
  QTreeWidgetItem* item = m_ipfilter_list->topLevelItem(row);
  item->setText(1, QString::fromStdString(shown.cells[1]));
  item->setText(2, QString::fromStdString(shown.cells[2]));
}

// Like OpenIpRule, this edits only the first selected row, then refills the list and selects that
// row again.
void CfgForm::OpenDio() {
  const std::vector<int> rows = SelectedRows(m_dio_list);
  if (rows.empty()) return;
  std::optional<DioFields> fields = dialog_.DioShow(rows.front());
  if (!fields) return;
  DioSetForm form(*fields, this);
  if (form.exec() != 1) return;
  dialog_.ApplyDio(rows.front(), *fields);
  FillRows(m_dio_list, dialog_.DioRows(), false);
  m_dio_list->topLevelItem(rows.front())->setSelected(true);
}

}  // namespace lv::ui
