// The list sections of the configuration file: one export and one import
// per section. Per-port keys run over the record's ports.
#pragma once

#include "lvadmin/core/cfgfile/cfg_file.h"
#include "lvadmin/core/cfgfile/import_context.h"

namespace lv::core::cfg {

// "Accessible IP List": "Enabled" and rules 1..16 as "active,IP,netmask".
void ExportAccessibleIps(TCfgFile& file, const DeviceSettings& s);
void ImportAccessibleIps(ImportContext& ctx);

// "Serial": baud, line byte, flow byte, FIFO, interface, port name.
void ExportSerialPorts(TCfgFile& file, const DeviceSettings& s);
void ImportSerialPorts(ImportContext& ctx);

// "Operating Mode", "Operating Mode Option 2", then "Operating Mode Option 1"
// whose layout follows the port's mode.
void ExportOperatingModes(TCfgFile& file, const DeviceSettings& s);
void ImportOperatingModes(ImportContext& ctx);

// "Port Auto Warning": keys Port0..N-1, "0xMM,0xTT".
void ExportPortAlerts(TCfgFile& file, const DeviceSettings& s);
void ImportPortAlerts(ImportContext& ctx);

}  // namespace lv::core::cfg
