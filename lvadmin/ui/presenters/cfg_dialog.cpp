/*
 * Edits a copy of one device's settings (record_) for the configuration dialog. Show, Info and the
 * row builders render fields and list rows from that copy. Per-tag Modify boxes gate which groups
 * the sub-dialog Show/Edit calls and Apply calls may read or change, and every Apply writes only
 * into record_. Mode 2 is the import review, which also shows the passwords. FetchMailAccount runs
 * a login, get-mail-account and logout job list for the device and copies the account into the
 * copy under the record lock.
 */
#include "lvadmin/ui/presenters/cfg_dialog.h"

#include "lvadmin/ui/presenters/field_refusal.h"
#include "lvadmin/ui/presenters/login_refusal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "lvadmin/core/devices/model_table.h"
#include "lvadmin/core/jobs/op_codes.h"
#include "lvadmin/core/shared/address_text.h"
#include "lvadmin/core/shared/port_texts.h"
#include "lvadmin/core/texts/name_tables.h"
#include "lvadmin/ui/presenters/cfg_record_fields.h"
#include "lvadmin/ui/presenters/text_slots.h"

namespace lv::ui {
namespace {

// Tags run from 1 to kTagCount; TagIndex maps them to modify_ from 0, so tag 1 is index 0.
bool ValidTag(int tag) { return tag >= 1 && tag <= kTagCount; }
std::size_t TagIndex(int tag) { return static_cast<std::size_t>(tag - 1); }

std::string Alias(const core::DeviceSettings& s, int port) { return SlotText(s.port_name[port], 16); }

}  // namespace

// Each part is printed in hex from one byte: the top byte, the next, and the third only when bits
// 8-15 are nonzero. 0x01020300 gives "Ver 1.2.3", 0x010A0000 gives "Ver 1.a", and the low byte is
// never shown.
std::string FirmwareVersionText(std::uint32_t v) {
  char text[48];
  if ((v & 0xff00u) != 0) {
    std::snprintf(text, sizeof text, "Ver %x.%x.%x", v >> 24, (v >> 16) & 0xffu, (v >> 8) & 0xffu);
  } else {
    std::snprintf(text, sizeof text, "Ver %x.%x", v >> 24, (v >> 16) & 0xffu);
  }
  return text;
}

CfgDialog::CfgDialog(CfgServices services, const core::DeviceSettings& record, CfgTarget target)
    : s_(services), record_(record), target_(target) {
  // A target model kind of 0 or more overrides the kind derived from the record's id and type.
  model_kind_ = target.model_kind >= 0 ? target.model_kind
                                       : core::ModelKind(record.info.dev_id, record.info.dev_type);
}

int CfgDialog::PortCount() const { return core::cfg::PortsOf(record_); }

void CfgDialog::Error(int number, BoxKind kind) { s_.boxes.Tell(kind, s_.texts.GetErrorMessageText(number)); }

// --- import review ---------------------------------------------------------

void CfgDialog::SetModifyTags(const std::vector<int>& tags) {
  // Tags that are invalid or whose box is disabled are skipped. changed_tags_ keeps each tag once,
  // in order of first arrival.
  for (int tag : tags) {
    if (!ValidTag(tag) || !ModifyBoxEnabled(tag)) continue;
    if (std::find(changed_tags_.begin(), changed_tags_.end(), tag) == changed_tags_.end()) {
      changed_tags_.push_back(tag);
    }
    SetModify(tag, true);
  }
}

void CfgDialog::SetImportReview() {
  // In the import review the mail account counts as read, so PrepareMailAccount never fetches it.
  mode_ = 2;
  mail_account_read_ = true;
}

// --- show --------------------------------------------------------------------

CfgFields CfgDialog::Show() const {
  namespace f = fields;
  const core::DeviceSettings& r = record_;
  CfgFields c;
  c.server_name = SlotText(r.server_name, sizeof r.server_name);
  // Console bit 0 is the web console, bit 1 telnet.
  c.web = (r.console & 1) != 0;
  c.telnet = (r.console & 2) != 0;
  c.date_time = ShownDeviceTime(r.device_time);
  // tz_index counts from 1 and the item from 0, so index 3 shows item 2; an index outside
  // 1..kZoneCount selects nothing (-1).
  c.zone_item = r.tz_index >= 1 && r.tz_index <= kZoneCount ? static_cast<int>(r.tz_index) - 1 : -1;
  c.time_server = SlotText(r.time_server, sizeof r.time_server);

  c.ip = core::IpText(r.info.reach_ip, true);
  c.netmask = core::IpText(r.netmask, true);
  c.gateway = core::IpText(r.gateway, true);
  c.dns1 = core::IpText(r.dns1, true);
  c.dns2 = core::IpText(r.dns2, true);
  // An ip_config beyond the names shows no item.
  c.ip_config_item = r.ip_config < kIpConfigNames.size() ? static_cast<int>(r.ip_config) : -1;
  const std::uint32_t snmp_flags = f::Number(r.snmp + f::kSnmpFlags, 4);
  // SNMP shows as enabled only when both of these bits are clear.
  c.enable_snmp = (snmp_flags & (f::kSnmpBit0 | f::kSnmpDisabled)) == 0;
  c.community = SlotText(r.snmp + f::kCommunity, f::kSnmpText);
  c.contact = SlotText(r.snmp + f::kContact, f::kSnmpText);
  c.location = SlotText(r.snmp + f::kLocation, f::kSnmpText);
  c.trap_server = SlotText(r.snmp + f::kTrapServer, f::kSnmpText);

  c.mail_server = SlotText(r.mail_alert + f::kMailServer, f::kMailServerText);
  c.mail_auth = f::Number(r.mail_alert + f::kMailAuth, 4) != 0;
  c.from_address = SlotText(r.mail_alert + f::kMailFrom, f::kMailAddressText);
  for (std::size_t i = 0; i < c.to_address.size(); ++i) {
    // The To addresses are consecutive slots of kMailAddressText bytes starting at kMailTo.
    c.to_address[i] = SlotText(r.mail_alert + f::kMailTo + f::kMailAddressText * i, f::kMailAddressText);
  }

  c.ip_filter_enable = r.ip_filter_switch != 0;
  for (int rule = 0; rule < core::kIpFilterRules; ++rule) {
    c.rule_active[static_cast<std::size_t>(rule)] = f::Number(r.ip_filter[rule] + core::cfg::kRuleActive, 4) != 0;
  }
  const std::uint32_t mail_mask = f::Number(r.alert + f::kMailMask, 2);
  const std::uint32_t trap_mask = f::Number(r.alert + f::kTrapMask, 2);
  // Bit i of a mask ticks alert i; a mail mask of 0x5 ticks alerts 0 and 2.
  for (std::size_t i = 0; i < c.mail_alert.size(); ++i) c.mail_alert[i] = (mail_mask & (1u << i)) != 0;
  for (std::size_t i = 0; i < c.trap_alert.size(); ++i) c.trap_alert[i] = (trap_mask & (1u << i)) != 0;

  c.report_server = SlotText(r.ip_location + f::kReportServer, f::kReportServerText);
  c.report_port = std::to_string(f::Number(r.ip_location + f::kReportPort, 2));
  c.report_period = std::to_string(f::Number(r.ip_location + f::kReportPeriod, 2));
  // Outside the import review both password fields stay empty.
  if (mode_ == 2) {
    c.new_password = c.confirm_password = SlotText(r.password, sizeof r.password);
  }
  return c;
}

CfgInfo CfgDialog::Info() const {
  CfgInfo info;
  // Two or more selected devices have no single model, MAC or version, so each shows "----".
  if (target_.selected_count >= 2) {
    info.multiple = true;
    info.caption = s_.texts.GetTagStringText(kTagMultipleSelected);
    info.model = info.mac = info.serial_number = info.version = "----";
    return info;
  }
  info.model = core::ModelName(record_.info.dev_id, record_.info.dev_type);
  info.mac = core::MacText(record_.info.mac);
  info.serial_number = std::to_string(fields::KernelSerialNumber(record_));
  info.version = FirmwareVersionText(fields::KernelFirmware(record_));
  return info;
}

std::string CfgDialog::TipText() const {
  return s_.texts.GetTagStringText(mode_ == 2 ? kTagImportTip : kTagModifyTip);
}

std::vector<CfgRow> CfgDialog::SerialRows() const {
  std::vector<CfgRow> rows;
  for (int p = 0; p < PortCount(); ++p) {
    rows.push_back({{std::to_string(p + 1), Alias(record_, p), core::SerialParamText(record_, p)}});
  }
  return rows;
}

std::vector<CfgRow> CfgDialog::OpModeRows() const {
  std::vector<CfgRow> rows;
  for (int p = 0; p < PortCount(); ++p) {
    std::string mode;
    // The whole table is scanned and the last matching id wins; an unknown id leaves the cell
    // empty.
    for (const core::OpModeRow& row : core::kOpModeTable) {
      if (row.id == record_.op_mode[p]) mode = std::string(row.name);
    }
    rows.push_back({{std::to_string(p + 1), Alias(record_, p), mode}});
  }
  return rows;
}

std::vector<CfgRow> CfgDialog::IpFilterRows() const {
  std::vector<CfgRow> rows;
  for (int rule = 0; rule < core::kIpFilterRules; ++rule) {
    const bool active = fields::Number(record_.ip_filter[rule] + core::cfg::kRuleActive, 4) != 0;
    // The list only shows the rule: a 0 mask is an empty cell there (the
    // rule dialog, whose text is read back, shows it as 0.0.0.0).
    rows.push_back({{std::to_string(rule + 1), core::IpText(RuleIp(record_, rule), true),
                     core::IpText(RuleNetmask(record_, rule), false)},
                    active});
  }
  return rows;
}

std::vector<CfgRow> CfgDialog::PortAlertRows() const {
  std::vector<CfgRow> rows;
  for (int p = 0; p < PortCount(); ++p) {
    const std::uint8_t* word = record_.port_alert[p];
    rows.push_back({{std::to_string(p + 1), Alias(record_, p), PortAlertCellText(s_.texts, word, kDsrChangedBit),
                     PortAlertCellText(s_.texts, word, kDcdChangedBit)}});
  }
  return rows;
}

std::vector<CfgRow> CfgDialog::DioRows() const {
  std::vector<CfgRow> rows;
  for (int i = 0; i < kDioRows; ++i) {
    // All kDioRows rows are listed, numbered from 0; rows at or beyond dio_count keep empty mode
    // and state cells.
    CfgRow row{{std::to_string(i), "", ""}};
    if (static_cast<std::uint32_t>(i) < record_.dio_count) {
      row.cells[1] = std::string(kDioModeNames[record_.dio_mode[i] != 0 ? 1 : 0]);
      row.cells[2] = std::string(kDioStateNames[record_.dio_state[i] != 0 ? 1 : 0]);
    }
    rows.push_back(row);
  }
  return rows;
}

// --- Modify boxes ------------------------------------------------------------

bool CfgDialog::Modify(int tag) const { return ValidTag(tag) && modify_[TagIndex(tag)]; }

void CfgDialog::SetModify(int tag, bool checked) {
  if (!ValidTag(tag)) return;
  // A disabled box cannot be checked: with several devices selected, SetModify(kTagIp, true)
  // leaves it false.
  modify_[TagIndex(tag)] = checked && ModifyBoxEnabled(tag);
}

bool CfgDialog::ModifyBoxEnabled(int tag) const {
  // One address for several devices would be an address conflict; Assign
  // IP gives each its own.
  return tag != kTagIp || target_.selected_count <= 1;
}

bool CfgDialog::GroupBoxEnabled(int tag) const {
  // The Serial and Op Mode groups stay enabled even when unchecked; their sub-dialogs then open
  // read-only.
  return tag == kTagSerial || tag == kTagOpMode || Modify(tag);
}

// --- time zone and page guard ----------------------------------------------

DeviceDateTime CfgDialog::ZoneChanged(int zone_item, const DeviceDateTime& shown) {
  // An out-of-range item returns the shown time unchanged and stores nothing.
  if (zone_item < 0 || zone_item >= kZoneCount) return shown;
  const std::uint32_t stored = record_.tz_index;
  // The old offset comes from the zone table when the stored index is valid, otherwise from the
  // record's own offset.
  const std::int32_t old_offset = stored >= 1 && stored <= kZoneCount ? kZoneOffsets[stored - 1] : record_.tz_offset_s;
  // Shifted by the new offset minus the old; from +3600 to +7200 the shown time moves forward 3600
  // s. Storing the new index and time means a second change shifts from this zone.
  const DeviceDateTime moved =
      ShiftedBySeconds(shown, static_cast<std::int64_t>(kZoneOffsets[static_cast<std::size_t>(zone_item)]) - old_offset);
  record_.tz_index = static_cast<std::uint32_t>(zone_item + 1);
  StoreDeviceTime(moved, record_.device_time);
  return moved;
}

bool CfgDialog::MayLeavePage(int page, const std::string& new_password, const std::string& confirm_password) {
  // Only the password page is guarded.
  if (page != kPagePassword || new_password == confirm_password) return true;
  Error(kErrPasswordsDiffer);
  return false;
}

// --- sub-dialogs -------------------------------------------------------------

std::vector<int> CfgDialog::Sorted(std::vector<int> rows) {
  // Sorting and removing repeats turns {3,1,3} into {1,3}, so front and back are the lowest and
  // highest port.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

bool CfgDialog::ValidRows(const std::vector<int>& rows) const {
  // On sorted rows, checking the front and back bounds covers every row; an empty selection is
  // refused.
  return !rows.empty() && rows.front() >= 0 && rows.back() < PortCount();
}

std::optional<PortSettingsEdit> CfgDialog::SerialEdit(const std::vector<int>& rows) const {
  const std::vector<int> ports = Sorted(rows);
  if (!ValidRows(ports)) return std::nullopt;
  // The edit opens on the first port with the count of ports, and is read-only when the Serial box
  // is unchecked.
  return PortSettingsEdit(s_.texts, record_, ports.front(), static_cast<int>(ports.size()), !Modify(kTagSerial),
                          model_kind_);
}

void CfgDialog::ApplySerial(const std::vector<int>& rows, const PortSerialEntry& first, bool apply_alias) {
  const std::vector<int> ports = Sorted(rows);
  if (!Modify(kTagSerial) || !ValidRows(ports)) return;
  SpreadSerial(record_, ports, first, model_kind_, apply_alias);
}

std::optional<OpModeEdit> CfgDialog::OpModeEditFor(const std::vector<int>& rows) const {
  const std::vector<int> ports = Sorted(rows);
  if (!ValidRows(ports)) return std::nullopt;
  // The last argument is the span; rows {1,3} give first 1, count 2, span 2.
  return OpModeEdit(s_.texts, record_, ports.front(), static_cast<int>(ports.size()), ports.back() - ports.front(),
                    !Modify(kTagOpMode));
}

bool CfgDialog::ApplyOpMode(const std::vector<int>& rows, const OpModeEntry& first) {
  const std::vector<int> ports = Sorted(rows);
  // With nothing to change there is nothing to refuse, so true; false only when SpreadOpMode
  // refuses, after the message.
  if (!Modify(kTagOpMode) || !ValidRows(ports)) return true;
  if (SpreadOpMode(record_, ports, first)) return true;
  Error(kErrInvalidPort);
  return false;
}

std::optional<PortAlertFields> CfgDialog::PortAlertShow(const std::vector<int>& rows) const {
  const std::vector<int> ports = Sorted(rows);
  // Unlike serial and op mode, port alerts cannot be opened at all without their Modify box.
  if (!Modify(kTagPortAlert) || !ValidRows(ports)) return std::nullopt;
  return ShowPortAlert(s_.texts, record_, ports.front(), static_cast<int>(ports.size()));
}

void CfgDialog::ApplyPortAlert(const std::vector<int>& rows, const PortAlertFields& f) {
  const std::vector<int> ports = Sorted(rows);
  if (!Modify(kTagPortAlert) || !ValidRows(ports)) return;
  // The new alert word is built from the first port's current word plus the fields, then written
  // to every selected port.
  SpreadPortAlert(record_, ports, PortAlertFromFields(record_.port_alert[ports.front()], f));
}

std::optional<IpRuleFields> CfgDialog::IpRuleShow(int row) const {
  if (!Modify(kTagIpFilter) || row < 0 || row >= core::kIpFilterRules) return std::nullopt;
  return ShowIpRule(s_.texts, record_, row);
}

IpRuleField CfgDialog::CheckIpRule(int row, const IpRuleFields& typed) {
  // Reuses IpRuleShow's gating: an unmodifiable group or bad row returns kNone with no message.
  const std::optional<IpRuleFields> shown = IpRuleShow(row);
  if (!shown) return IpRuleField::kNone;
  const IpRuleField bad = InvalidIpRuleField(*shown, typed);
  if (bad != IpRuleField::kNone) {
    // The message names the rule's caption and the bad field.
    Refuse(FieldRefusalText(s_.texts.GetErrorMessageText(kErrInvalidIpAddress),
                            shown->caption + ", " + IpRuleFieldLabel(bad)));
  }
  return bad;
}

void CfgDialog::ApplyIpRule(int row, const IpRuleFields& f) {
  if (!Modify(kTagIpFilter) || row < 0 || row >= core::kIpFilterRules) return;
  // Qualified so the free function is called and not this member of the same name.
  ui::ApplyIpRule(record_, row, f);
}

std::optional<DioFields> CfgDialog::DioShow(int row) const {
  if (!Modify(kTagDio) || row < 0 || row >= kDioRows || static_cast<std::uint32_t>(row) >= record_.dio_count) {
    return std::nullopt;
  }
  return ShowDio(s_.texts, record_, row);
}

void CfgDialog::ApplyDio(int row, const DioFields& f) {
  // Takes DioShow's checks: the Modify box, the row range and dio_count.
  if (!DioShow(row)) return;
  ui::ApplyDio(record_, row, f);
}

// --- mail account --------------------------------------------------------

bool CfgDialog::PrepareMailAccount() {
  // Fetches at most once per dialog; a failed fetch leaves the flag clear, so the next call tries
  // again.
  if (mode_ == 2) mail_account_read_ = true;
  return mail_account_read_ || FetchMailAccount();
}

bool CfgDialog::FetchMailAccount() {
  const core::DevicePos pos = target_.device_index;
  core::DeviceRecord* device = s_.records.At(pos);
  if (device == nullptr) {
    Error(kErrLoadConfigFail);
    return false;
  }
  int result = kResultFailed;
  bool login_refused = false;
  {
    // Login, get-mail-account and logout are queued for this one device; the result and the login
    // refusal are read before the runner leaves the block.
    JobListRunner runner(s_.jobs, JobListRunner::kSubmitAll, s_.failure_log);
    runner.AddServer(pos);
    runner.AddCommand(pos, core::op::kLogin, 0, 0, true);
    runner.AddCommand(pos, core::op::kGetMailAccount, 0, 0, true);
    runner.AddCommand(pos, core::op::kLogout, 0, 0, true);
    result = s_.dialogs.RunJobList(runner);
    login_refused = runner.LoginRefused();
  }
  // A cancel is shown as information rather than as an error.
  if (result == kResultCancelled) {
    Error(kErrProcessAbort, BoxKind::kInformation);
    return false;
  }
  if (result != kResultSucceeded) {
    // Unlock advice is added only when the login itself was refused.
    Refuse(WithUnlockAdvice(s_.texts, s_.texts.GetErrorMessageText(kErrLoadConfigFail), login_refused));
    return false;
  }
  {
    // The worker wrote the account under the record lock.
    std::lock_guard<std::mutex> guard(device->runtime.lock);
    // Only the user and password are copied; the rest of record_ keeps the user's edits.
    std::memcpy(record_.mail_user, device->settings.mail_user, sizeof record_.mail_user);
    std::memcpy(record_.mail_password, device->settings.mail_password, sizeof record_.mail_password);
  }
  mail_account_read_ = true;
  return true;
}

}  // namespace lv::ui
