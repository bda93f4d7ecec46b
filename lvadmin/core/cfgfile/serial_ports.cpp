#include <cstdio>
#include <string>

#include "lvadmin/core/cfgfile/cfg_names.h"
#include "lvadmin/core/cfgfile/list_sections.h"
#include "lvadmin/core/devices/device_layouts.h"
#include "lvadmin/core/devices/model_table.h"

namespace lv::core::cfg {

namespace {

inline constexpr std::size_t kPortNameChars = 15;

// Interface bytes: 0 RS-232, 1 RS-422, 2 RS-485 2-wire, 3 RS-485 4-wire.
// Kind 1 offers RS-232; kind 2 the RS-422/485 types; kind 4 RS-232 on the
// first port and the RS-422/485 types on the others. Other models offer
// none, so their byte is never replaced.
bool ModelOffersInterface(std::int32_t kind, int port, std::uint8_t interface_byte) {
  const bool rs232 = interface_byte == 0;
  const bool rs422_485 = interface_byte >= 1 && interface_byte <= 3;
  switch (kind) {
    case 1: return rs232;
    case 2: return rs422_485;
    case 4: return port == 0 ? rs232 : rs422_485;
    default: return false;
  }
}

}  // namespace

void ExportSerialPorts(TCfgFile& file, const DeviceSettings& s) {
  const std::string_view section = Name(kSecSerial);
  for (int p = 0; p < PortsOf(s); ++p) {
    char numbers[80];
    std::snprintf(numbers, sizeof numbers, "%u,%u,%u,%u,%u,", s.serial[p].baud, s.serial[p].line,
                  s.serial[p].flow, s.fifo[p], s.interface_type[p]);
    file.WriteText(section, PortKey(p + 1),
                   numbers + BoundedText(s.port_name[p]).substr(0, kPortNameChars));
  }
}

void ImportSerialPorts(ImportContext& ctx) {
  DeviceSettings& r = ctx.record;
  const std::int32_t kind = ModelKind(r.info.dev_id, r.info.dev_type);
  for (int p = 0; p < PortsOf(r); ++p) {
    std::string value;
    if (!ctx.ReadList(kSecSerial, PortKey(p + 1), kTagSerial, value)) continue;
    ListItems items(std::move(value));
    items.Number(r.serial[p].baud);
    items.Number(r.serial[p].line);
    items.Number(r.serial[p].flow);
    items.Number(r.fifo[p]);
    std::uint8_t interface_byte = r.interface_type[p];
    items.Number(interface_byte);
    if (ModelOffersInterface(kind, p, interface_byte)) r.interface_type[p] = interface_byte;
    items.Text(reinterpret_cast<std::uint8_t*>(r.port_name[p]), sizeof r.port_name[p],
               kPortNameChars);
    ctx.Finish(items);
  }
}

}  // namespace lv::core::cfg
