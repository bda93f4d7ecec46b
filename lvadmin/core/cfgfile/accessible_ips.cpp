/*
 * Exports and imports the accessible-IP filter: an Enabled switch and one RuleN key per rule
 * holding "active,ip,netmask". Export reads these three fields from each rule's byte entry at
 * fixed offsets. Import parses each RuleN list that is present back into the same offsets and
 * hands it to ctx.Finish, leaving rules the file lacks unchanged.
 */
#include <string>

#include "lvadmin/core/cfgfile/cfg_names.h"
#include "lvadmin/core/cfgfile/list_sections.h"
#include "lvadmin/core/shared/address_text.h"

namespace lv::core::cfg {

void ExportAccessibleIps(TCfgFile& file, const DeviceSettings& s) {
  const std::string_view section = Name(kSecAccessibleIps);
  file.WriteDecimal(section, kKeyEnabled, static_cast<std::int32_t>(s.ip_filter_switch));
  for (int rule = 0; rule < kIpFilterRules; ++rule) {
    const std::uint8_t* entry = s.ip_filter[rule];
    // The active flag is read as 4 bytes and written as a signed decimal.
    const auto active = static_cast<std::int32_t>(GetNumber(entry + kRuleActive, 4));
    // Rule keys count from 1: rule index 0 is written as Rule1.
    file.WriteText(section, RuleKey(rule + 1),
                   std::to_string(active) + "," + IpText(GetNumber(entry + kRuleIp, 4), true) +
                       "," + IpText(GetNumber(entry + kRuleNetmask, 4), true));
  }
}

void ImportAccessibleIps(ImportContext& ctx) {
  const std::string_view section = Name(kSecAccessibleIps);
  ReadNumberIfPresent(ctx, section, kKeyEnabled,
                      reinterpret_cast<std::uint8_t*>(&ctx.record.ip_filter_switch), 4,
                      kTagAccessibleIps);
  for (int rule = 0; rule < kIpFilterRules; ++rule) {
    std::string value;
    // A rule missing from the file keeps its record bytes.
    if (!ctx.ReadList(kSecAccessibleIps, RuleKey(rule + 1), kTagAccessibleIps, value)) continue;
    std::uint8_t* entry = ctx.record.ip_filter[rule];
    ListItems items(std::move(value));
    items.Number(entry + kRuleActive, 4);
    items.Address(entry + kRuleIp, false);
    items.Address(entry + kRuleNetmask, false);
    ctx.Finish(items);
  }
}

}  // namespace lv::core::cfg
