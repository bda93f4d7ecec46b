// The logic of Tm_cfg_form, the configuration dialog, over a copy of one
// device's settings. The dialog never talks to a device, apart from
// fetching the mail account for "Setup" through the job-list window.
//
// How the Configure and Import commands use it:
//   1. Read the selected devices' settings (QueueGetConfigOps).
//   2. CfgDialog dialog(services, <copy of the first selected device's
//      settings; Import: the copy the file was read into>,
//      {first selected position, number of selected devices});
//      where the main window's services are {texts, boxes, the job system,
//      itself as CommandDialogs, the list's records, the commands'
//      FailureLogger()}.
//      Import only: dialog.SetModifyTags(<tags read from the file>), then
//      dialog.SetImportReview().
//   3. Show CfgForm(dialog, ...) modally: kModalOk (1) or kModalCancel (2).
//   4. After OK: Record() holds the edited settings (copied over the work
//      record) and ChangedTags() the ticked groups, ascending, each once
//      (QueueSetConfigOps). After Cancel nothing is used.
// With several devices selected the IP group cannot be ticked, by the user
// or by SetModifyTags: it would give every device the same address.
//
// The dialog copies its controls to and from CfgFields; everything else
// (the lists' rows, the enabling of the groups, the sub-dialogs' openers and
// spreads, the time zone shift, the page guard and OK) is here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lvadmin/core/devices/device_record.h"
#include "lvadmin/core/devlist/record_store.h"
#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/presenters/cfg_small_edits.h"
#include "lvadmin/ui/presenters/cfg_tables.h"
#include "lvadmin/ui/presenters/device_commands.h"
#include "lvadmin/ui/presenters/device_date_time.h"
#include "lvadmin/ui/presenters/job_list_runner.h"
#include "lvadmin/ui/presenters/opmode_edit.h"
#include "lvadmin/ui/presenters/port_settings_edit.h"
#include "lvadmin/ui/services/message_boxes.h"

namespace lv::ui {

struct CfgServices {
  const core::MessageTexts& texts;
  MessageBoxes& boxes;
  // The mail account fetch: its jobs, the job-list window that runs them,
  // the device's own record that receives the account, and the message-log
  // entry of a failure.
  JobPort& jobs;
  CommandDialogs& dialogs;
  const core::RecordStore& records;
  JobListRunner::FailureLog failure_log;
};

struct CfgTarget {
  core::DevicePos device_index = -1;  // the first selected device
  int selected_count = 1;             // devices selected in the main window
  int model_kind = -1;                // which settings the model offers; -1: by the record's model
};

// The dialog's own controls (the lists' rows and the sub-dialogs' values
// live in the record).
struct CfgFields {
  std::string server_name;  // m_svr_name
  std::string time_server;  // m_tm_svr
  int zone_item = -1;       // m_tm_zone, -1: none
  DeviceDateTime date_time;  // m_dsdate, m_dstime
  bool web = false, telnet = false;
  std::string ip, netmask, gateway, dns1, dns2;
  int ip_config_item = -1;  // m_ipcfg
  bool enable_snmp = false;
  std::string community, contact, location;
  std::string mail_server;
  bool mail_auth = false;  // m_authmail
  std::string from_address;
  std::array<std::string, 4> to_address;
  std::string trap_server;
  bool ip_filter_enable = false;          // m_sec_enable
  std::array<bool, 16> rule_active{};     // the check marks of m_ipfilter_list
  std::array<bool, 5> mail_alert{};       // m_mail1..m_mail5
  std::array<bool, 3> trap_alert{};       // m_trap1..m_trap3
  std::string report_server, report_port, report_period;
  std::string new_password, confirm_password;
};

// The edit to focus after a refused OK.
enum class CfgFocus {
  kNone,
  kIp,
  kNetmask,
  kGateway,
  kDns1,
  kDns2,
  kReportPort,
  kReportPeriod,
  kNewPassword,
  kMailSetup
};

struct CfgOk {
  bool accepted = false;
  int page = -1;        // the page to make active, -1: stay
  int inner_page = -1;  // the inner page of "Auto Warning"
  CfgFocus focus = CfgFocus::kNone;
};

struct CfgInfo {
  bool multiple = false;  // caption "Multiple selected", values "----"
  std::string caption;    // empty: the group keeps its caption
  std::string model, mac, serial_number, version;
};

struct CfgRow {
  std::vector<std::string> cells;
  bool checked = false;
};

// "Ver %x.%x.%x", or "Ver %x.%x" when the third part is 0.
std::string FirmwareVersionText(std::uint32_t version);

class CfgDialog {
 public:
  CfgDialog(CfgServices services, const core::DeviceSettings& record, CfgTarget target);

  // The caller's view.
  const core::DeviceSettings& Record() const { return record_; }
  const std::vector<int>& ChangedTags() const { return changed_tags_; }
  int Mode() const { return mode_; }
  bool MailAccountRead() const { return mail_account_read_; }
  core::DevicePos DeviceIndex() const { return target_.device_index; }
  int SelectedCount() const { return target_.selected_count; }
  int ModelKind() const { return model_kind_; }
  int PortCount() const;

  // Import review: each tag not yet in ChangedTags is added and its group
  // ticked. Then SetImportReview: mode 2, the passwords shown filled, the
  // mail account taken as read (it came from the file).
  void SetModifyTags(const std::vector<int>& tags);
  void SetImportReview();

  // Show: the controls from the record.
  CfgFields Show() const;
  CfgInfo Info() const;
  std::string TipText() const;
  bool PortEventPageVisible() const { return model_kind_ != 2 && model_kind_ != 4; }
  std::vector<CfgRow> SerialRows() const;
  std::vector<CfgRow> OpModeRows() const;
  std::vector<CfgRow> IpFilterRows() const;  // 16 rows, checked = active; a 0 mask empty
  std::vector<CfgRow> PortAlertRows() const;
  std::vector<CfgRow> DioRows() const;  // 4 rows; channels beyond the device's count empty

  // Modify boxes (tags 1..17).
  bool Modify(int tag) const;
  void SetModify(int tag, bool checked);
  bool ModifyBoxEnabled(int tag) const;
  // A group box is enabled while its box is ticked; the serial and
  // operating-mode groups stay enabled so that their lists can always be
  // browsed ("View Settings" opens the sub-dialog read-only).
  bool GroupBoxEnabled(int tag) const;
  bool PortListMultiSelect(int tag) const { return Modify(tag); }
  bool SettingsButtonEnabled(int tag) const { return Modify(tag); }
  bool ViewButtonEnabled(int tag) const { return !Modify(tag); }

  // m_tm_zone changed: the shown date and time moved by the new zone's
  // offset minus the stored zone's (the stored offset when the stored zone
  // number is outside 1..63); the record's zone number and device time
  // follow.
  DeviceDateTime ZoneChanged(int zone_item, const DeviceDateTime& shown);
  // Leaving a page: the Password page only when both passwords agree
  // (message 209 otherwise).
  bool MayLeavePage(int page, const std::string& new_password, const std::string& confirm_password);

  // Sub-dialogs, for the selected rows (port or row indexes, ascending).
  // Nothing without a selection; read-only while the group is unticked.
  std::optional<PortSettingsEdit> SerialEdit(const std::vector<int>& rows) const;
  void ApplySerial(const std::vector<int>& rows, const PortSerialEntry& first, bool apply_alias);
  std::optional<OpModeEdit> OpModeEditFor(const std::vector<int>& rows) const;
  // False (message 228 shown, nothing changed) when the consecutive port
  // numbers would pass 65535.
  bool ApplyOpMode(const std::vector<int>& rows, const OpModeEntry& first);
  std::optional<PortAlertFields> PortAlertShow(const std::vector<int>& rows) const;
  void ApplyPortAlert(const std::vector<int>& rows, const PortAlertFields& fields);
  std::optional<IpRuleFields> IpRuleShow(int row) const;
  // The rule dialog's OK: kNone when it may close; otherwise message 204
  // naming the rule and the field, and the field to focus.
  IpRuleField CheckIpRule(int row, const IpRuleFields& typed);
  void ApplyIpRule(int row, const IpRuleFields& fields);
  // Rows of channels the device does not have cannot be edited.
  std::optional<DioFields> DioShow(int row) const;
  void ApplyDio(int row, const DioFields& fields);

  // "Setup": true when the mail account dialog may open on
  // MailAccountRecord(). The account is fetched from the device once
  // (login, read, logout); a failed fetch shows message 224 (225 when
  // cancelled), keeps MailAccountRead at 0 and opens nothing.
  bool PrepareMailAccount();
  core::DeviceSettings& MailAccountRecord() { return record_; }

  // OK: 209, 112, the ticked tags, the checks (204 for the IP address
  // whether its group is ticked or not, then for a netmask, gateway or DNS
  // server that is neither empty nor an address, each naming its field;
  // 228 and 229 for the report port and period of a ticked report group,
  // naming the field and its range; the mail account fetched when group 11
  // is ticked and it was never read), and only then the transfer of every
  // control into the record. A refusal changes nothing in the record.
  CfgOk Ok(const CfgFields& fields);

 private:
  void Error(int number, BoxKind kind = BoxKind::kError);
  void Refuse(const std::string& text) { s_.boxes.Tell(BoxKind::kError, text); }
  bool FetchMailAccount();
  void Transfer(const CfgFields& f);
  static std::vector<int> Sorted(std::vector<int> rows);
  bool ValidRows(const std::vector<int>& rows) const;

  CfgServices s_;
  core::DeviceSettings record_;
  CfgTarget target_;
  int model_kind_;
  int mode_ = 0;
  bool mail_account_read_ = false;
  std::vector<int> changed_tags_;
  std::array<bool, kTagCount> modify_{};
};

}  // namespace lv::ui
