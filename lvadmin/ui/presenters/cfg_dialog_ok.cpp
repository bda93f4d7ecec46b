// OK of the configuration dialog: the checks in their order, then the
// transfer of every control into the record.
#include <algorithm>
#include <cstring>

#include "lvadmin/core/shared/address_text.h"
#include "lvadmin/ui/presenters/cfg_dialog.h"
#include "lvadmin/ui/presenters/cfg_record_fields.h"
#include "lvadmin/ui/presenters/field_refusal.h"
#include "lvadmin/ui/presenters/text_slots.h"

namespace lv::ui {
namespace {

namespace f = fields;

// An address field: 0 and unparsable text as 255.255.255.255; a text left
// as it was shown keeps the stored address (0 and all ones both show empty).
void SetAddress(std::uint32_t& stored, const std::string& text) {
  if (text == core::IpText(stored, true)) return;
  stored = core::IpFromTypedText(text, true);
}

bool InRange(const std::string& text, std::int64_t high) {
  const std::int64_t v = NumberOrZero(text);
  return v >= 0 && v <= high;
}

// The address fields of the Network page that may stay empty, in the
// page's order, with their labels.
struct NetworkAddress {
  std::string CfgFields::*text;
  std::uint32_t core::DeviceSettings::*stored;
  const char* label;
  CfgFocus focus;
};
constexpr NetworkAddress kNetworkAddresses[] = {
    {&CfgFields::netmask, &core::DeviceSettings::netmask, "Netmask", CfgFocus::kNetmask},
    {&CfgFields::gateway, &core::DeviceSettings::gateway, "Gateway", CfgFocus::kGateway},
    {&CfgFields::dns1, &core::DeviceSettings::dns1, "DNS Server 1", CfgFocus::kDns1},
    {&CfgFields::dns2, &core::DeviceSettings::dns2, "DNS Server 2", CfgFocus::kDns2},
};
constexpr int kReportPortHigh = 65535;
constexpr int kReportPeriodHigh = 99;

}  // namespace

CfgOk CfgDialog::Ok(const CfgFields& c) {
  if (c.confirm_password != c.new_password) {
    Error(kErrPasswordsDiffer);
    return {false, kPagePassword, -1, CfgFocus::kNewPassword};
  }
  if (target_.selected_count > 1 &&
      s_.boxes.Show(BoxKind::kWarning, s_.texts.GetMiscMessageText(kMiscSeveralDevices), BoxButtons::kYesNo) !=
          BoxAnswer::kYes) {
    return {};
  }
  // The tags of the groups ticked now: a group unticked after a refused OK
  // is not written.
  changed_tags_.clear();
  for (int tag = 1; tag <= kTagCount; ++tag) {
    if (Modify(tag)) changed_tags_.push_back(tag);
  }
  if (!core::IsValidHostIp(core::IpFromTypedText(c.ip, true))) {
    Refuse(FieldRefusalText(s_.texts.GetErrorMessageText(kErrInvalidIpAddress), "IP Address"));
    return {false, kPageNetwork, -1, CfgFocus::kIp};
  }
  // Every address field is read by the one strict reader before anything
  // is written: an address that is not one (300.1.2.3) would reach the
  // device as 255.255.255.255. A field left as shown keeps its value.
  for (const NetworkAddress& a : kNetworkAddresses) {
    const std::string& text = c.*a.text;
    if (text == core::IpText(record_.*a.stored, true) || core::IsTypedIpOrEmpty(text)) continue;
    Refuse(FieldRefusalText(s_.texts.GetErrorMessageText(kErrInvalidIpAddress), a.label));
    return {false, kPageNetwork, -1, a.focus};
  }
  if (Modify(kTagIpReport)) {
    if (!InRange(c.report_port, kReportPortHigh)) {
      Refuse(RangeRefusalText(s_.texts.GetErrorMessageText(kErrInvalidPort), "Auto Report To port", 0,
                              kReportPortHigh));
      return {false, kPageIpReport, -1, CfgFocus::kReportPort};
    }
    if (!InRange(c.report_period, kReportPeriodHigh)) {
      Refuse(RangeRefusalText(s_.texts.GetErrorMessageText(kErrInvalidSettings), "Auto Report Period", 0,
                              kReportPeriodHigh));
      return {false, kPageIpReport, -1, CfgFocus::kReportPeriod};
    }
  }
  // Group 11 always writes the mail account: it must be the device's.
  if (Modify(kTagMailAccount) && !PrepareMailAccount()) {
    return {false, kPageAutoWarning, kPageMailTrap, CfgFocus::kMailSetup};
  }
  Transfer(c);
  return {true};
}

void CfgDialog::Transfer(const CfgFields& c) {
  core::DeviceSettings& r = record_;
  SetSlotText(r.server_name, c.server_name, 39);
  SetSlotText(r.time_server, c.time_server, 39);
  if (c.zone_item >= 0 && c.zone_item < kZoneCount) {
    r.tz_index = static_cast<std::uint32_t>(c.zone_item + 1);
    r.tz_offset_s = kZoneOffsets[static_cast<std::size_t>(c.zone_item)];
  }
  StoreDeviceTime(c.date_time, r.device_time);
  r.console = (c.web ? 1u : 0u) | (c.telnet ? 2u : 0u);

  r.info.reach_ip = core::IpFromTypedText(c.ip, true);
  r.info.dev_ip = r.info.reach_ip;
  SetAddress(r.netmask, c.netmask);
  SetAddress(r.gateway, c.gateway);
  if (c.ip_config_item >= 0 && static_cast<std::size_t>(c.ip_config_item) < kIpConfigNames.size()) {
    r.ip_config = static_cast<std::uint32_t>(c.ip_config_item);
  }
  SetAddress(r.dns1, c.dns1);
  SetAddress(r.dns2, c.dns2);

  std::uint32_t snmp_flags = f::Number(r.snmp + f::kSnmpFlags, 4) & ~(f::kSnmpBit0 | f::kSnmpBit1);
  snmp_flags = c.enable_snmp ? snmp_flags & ~f::kSnmpDisabled : snmp_flags | f::kSnmpDisabled;
  f::SetNumber(r.snmp + f::kSnmpFlags, 4, snmp_flags);
  SetSlotText(r.snmp + f::kCommunity, f::kSnmpText, c.community, 31);
  SetSlotText(r.snmp + f::kContact, f::kSnmpText, c.contact, 39);
  SetSlotText(r.snmp + f::kLocation, f::kSnmpText, c.location, 39);
  SetSlotText(r.snmp + f::kTrapServer, f::kSnmpText, c.trap_server, 39);

  SetSlotText(r.mail_alert + f::kMailServer, f::kMailServerText, c.mail_server, 39);
  f::SetNumber(r.mail_alert + f::kMailAuth, 4, c.mail_auth ? 1 : 0);
  SetSlotText(r.mail_alert + f::kMailFrom, f::kMailAddressText, c.from_address, 63);
  for (std::size_t i = 0; i < c.to_address.size(); ++i) {
    SetSlotText(r.mail_alert + f::kMailTo + f::kMailAddressText * i, f::kMailAddressText, c.to_address[i], 63);
  }

  r.ip_filter_switch = c.ip_filter_enable ? 1 : 0;
  for (int rule = 0; rule < core::kIpFilterRules; ++rule) {
    f::SetNumber(r.ip_filter[rule] + core::cfg::kRuleActive, 4, c.rule_active[static_cast<std::size_t>(rule)] ? 1 : 0);
  }

  // This form has no event boxes: the event mask is 0.
  std::uint32_t mail_mask = 0, trap_mask = 0;
  for (std::size_t i = 0; i < c.mail_alert.size(); ++i) mail_mask |= c.mail_alert[i] ? 1u << i : 0u;
  for (std::size_t i = 0; i < c.trap_alert.size(); ++i) trap_mask |= c.trap_alert[i] ? 1u << i : 0u;
  f::SetNumber(r.alert + f::kEventMask, 2, 0);
  f::SetNumber(r.alert + f::kMailMask, 2, mail_mask);
  f::SetNumber(r.alert + f::kTrapMask, 2, trap_mask);

  SetSlotText(r.ip_location + f::kReportServer, f::kReportServerText, c.report_server, 39);
  if (Modify(kTagIpReport)) {
    f::SetNumber(r.ip_location + f::kReportPort, 2, static_cast<std::uint32_t>(NumberOrZero(c.report_port)));
    f::SetNumber(r.ip_location + f::kReportPeriod, 2, static_cast<std::uint32_t>(NumberOrZero(c.report_period)));
  }
  SetSlotText(r.password, c.new_password, 15);
}

}  // namespace lv::ui
