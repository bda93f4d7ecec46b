#include <cstdio>

#include "lvadmin/core/cfgfile/cfg_names.h"
#include "lvadmin/core/cfgfile/list_sections.h"

namespace lv::core::cfg {

// The keys count ports from 0 here, unlike every other per-port key:
// the key of port 1 is "Port0". Files in use depend on it.
void ExportPortAlerts(TCfgFile& file, const DeviceSettings& s) {
  for (int p = 0; p < PortsOf(s); ++p) {
    char value[16];
    std::snprintf(value, sizeof value, "0x%02X,0x%02X", s.port_alert[p][kPortAlertMail],
                  s.port_alert[p][kPortAlertTrap]);
    file.WriteText(Name(kSecPortAutoWarning), PortKey(p), value);
  }
}

void ImportPortAlerts(ImportContext& ctx) {
  for (int p = 0; p < PortsOf(ctx.record); ++p) {
    std::string value;
    if (!ctx.ReadList(kSecPortAutoWarning, PortKey(p), kTagPortAlerts, value)) continue;
    ListItems items(std::move(value));
    items.HexByte(ctx.record.port_alert[p][kPortAlertMail]);
    items.HexByte(ctx.record.port_alert[p][kPortAlertTrap]);
    ctx.Finish(items);
  }
}

}  // namespace lv::core::cfg
