/*
 * Writes and reads the three per-port operating-mode sections: the mode number, the Option 2
 * data-packing list, and the Option 1 list, whose items depend on the port's mode. The export
 * builds each list as text from the record's mode blocks. The import parses those lists back with
 * ListItems in the same item order. ModeOptionText and ReadModeOption must list the same items in
 * the same order, and the import has to read every port's mode before it reads any Option 1 list.
 */
#include <cstdio>
#include <string>

#include "lvadmin/core/cfgfile/cfg_names.h"
#include "lvadmin/core/cfgfile/list_sections.h"
#include "lvadmin/core/devices/device_layouts.h"
#include "lvadmin/core/shared/address_text.h"

namespace lv::core::cfg {

namespace {

// The modes that have an Option 1 layout; any other mode value writes no Option 1 key.
enum OpMode : std::uint32_t { kVirtualCom = 2, kTcpServer = 10, kTcpClient = 13, kUdp = 14 };
// One less than kClientHostSize, so a host plus its terminator fits the 40-byte slot; the export
// truncates to the same length.
inline constexpr std::size_t kHostChars = 39;

std::string Decimal(std::uint32_t value) { return std::to_string(value); }
// A 16-bit little-endian word at a byte offset into a mode block.
std::uint32_t Word(const std::uint8_t* record, std::size_t offset) {
  return GetNumber(record + offset, 2);
}

// Flags and timeout are written in decimal and the delimiters as 0x hex: flags 3, delimiters 0x0D
// and 0x0A, and timeout 500 give "3,0x0D,0x0A,500".
std::string PackingText(const DeviceSettings& s, int p) {
  const std::uint8_t* packing = s.data_packing[p];
  char text[48];
  std::snprintf(text, sizeof text, "%u,0x%02X,0x%02X,%u", packing[kPackingFlags],
                packing[kPackingDelimiter1], packing[kPackingDelimiter2],
                GetNumber(packing + kPackingForceTimeout, 4));
  return text;
}

// Eleven items: inactivity time, alive time, four host,port pairs, then the connect mode.
std::string ClientText(const DeviceSettings& s, int p) {
  const std::uint8_t* client = s.tcp_client_mode[p];
  std::string text = Decimal(s.inactivity_time[p]) + "," + Decimal(s.tcp_alive_time[p]);
  for (int d = 0; d < kDestinations; ++d) {
    text += "," + BoundedText(client + kClientHostSize * d, kClientHostSize).substr(0, kHostChars);
    text += "," + Decimal(Word(client, kClientPorts + 2 * d));
  }
  return text + "," + Decimal(Word(client, kClientConnectMode));
}

// Thirteen items: the local port, then four begin,end,port triples; the import reads these
// addresses with zero_as_none.
std::string UdpText(const DeviceSettings& s, int p) {
  const std::uint8_t* udp = s.udp_mode[p];
  std::string text = Decimal(Word(udp, kUdpLocalPort));
  for (int d = 0; d < kDestinations; ++d) {
    const std::uint8_t* range = udp + kUdpRangeSize * d;
    text += "," + IpText(GetNumber(range, 4), true) + "," + IpText(GetNumber(range + 4, 4), true) +
            "," + Decimal(Word(range, 8));
  }
  return text;
}

// The "Operating Mode Option 1" value of a port; empty for a mode without one.
std::string ModeOptionText(const DeviceSettings& s, int p) {
  const std::uint8_t* server = s.tcp_server_mode[p];
  // ReadModeOption reads these items back in this same order, so any change has to be made in both
  // places.
  switch (s.op_mode[p]) {
    case kVirtualCom:
      return Decimal(s.tcp_alive_time[p]) + "," + Decimal(s.driver_mode[p]);
    // The local port is written before the command port, although the command port sits first in
    // the block; ReadModeOption follows the text order.
    case kTcpServer:
      return Decimal(s.inactivity_time[p]) + "," + Decimal(s.tcp_alive_time[p]) + "," +
             Decimal(GetNumber(server + kServerMaxConnections, 4)) + "," +
             Decimal(Word(server, kServerLocalPort)) + "," +
             Decimal(Word(server, kServerCommandPort));
    case kTcpClient: return ClientText(s, p);
    case kUdp: return UdpText(s, p);
    default: return {};
  }
}

// Missing items keep their fields, so a short Option 1 list changes only the leading fields it
// holds.
void ReadModeOption(ListItems& items, DeviceSettings& r, int p) {
  std::uint8_t* server = r.tcp_server_mode[p];
  std::uint8_t* client = r.tcp_client_mode[p];
  std::uint8_t* udp = r.udp_mode[p];
  switch (r.op_mode[p]) {
    case kVirtualCom:
      items.Number(r.tcp_alive_time[p]);
      items.Number(r.driver_mode[p]);
      break;
    case kTcpServer:
      items.Number(r.inactivity_time[p]);
      items.Number(r.tcp_alive_time[p]);
      items.Number(server + kServerMaxConnections, 4);
      items.Number(server + kServerLocalPort, 2);
      items.Number(server + kServerCommandPort, 2);
      break;
    case kTcpClient:
      items.Number(r.inactivity_time[p]);
      items.Number(r.tcp_alive_time[p]);
      for (int d = 0; d < kDestinations; ++d) {
        items.Text(client + kClientHostSize * d, kClientHostSize, kHostChars);
        items.Number(client + kClientPorts + 2 * d, 2);
      }
      items.Number(client + kClientConnectMode, 2);
      break;
    case kUdp:
      items.Number(udp + kUdpLocalPort, 2);
      for (int d = 0; d < kDestinations; ++d) {
        std::uint8_t* range = udp + kUdpRangeSize * d;
        items.Address(range, true);
        items.Address(range + 4, true);
        items.Number(range + 8, 2);
      }
      break;
    default:
      break;
  }
}

}  // namespace

void ExportOperatingModes(TCfgFile& file, const DeviceSettings& s) {
  const int ports = PortsOf(s);
  for (int p = 0; p < ports; ++p) {
    // Written as a signed decimal; the import reads it at width 4, where FitsWidth accepts both
    // the signed and the unsigned reading.
    file.WriteDecimal(Name(kSecOpMode), PortKey(p + 1), static_cast<std::int32_t>(s.op_mode[p]));
  }
  for (int p = 0; p < ports; ++p) {
    file.WriteText(Name(kSecOpModeOption2), PortKey(p + 1), PackingText(s, p));
  }
  for (int p = 0; p < ports; ++p) {
    std::string option = ModeOptionText(s, p);
    // A mode without an Option 1 layout writes no key, so the import leaves that port's mode
    // blocks as they are.
    if (!option.empty()) file.WriteText(Name(kSecOpModeOption1), PortKey(p + 1), option);
  }
}

// Three passes, so that Option 1 is read by the mode this file sets.
void ImportOperatingModes(ImportContext& ctx) {
  DeviceSettings& r = ctx.record;
  const int ports = PortsOf(r);
  for (int p = 0; p < ports; ++p) {
    // The first pass sets every port's mode, so the third pass picks the Option 1 layout by the
    // mode from the file.
    ReadNumberIfPresent(ctx, Name(kSecOpMode), PortKey(p + 1),
                        reinterpret_cast<std::uint8_t*>(&r.op_mode[p]), 4, kTagOpMode);
  }
  for (int p = 0; p < ports; ++p) {
    std::string value;
    // An absent key is skipped and adds no tag; both option lists record kTagOpMode.
    if (!ctx.ReadList(kSecOpModeOption2, PortKey(p + 1), kTagOpMode, value)) continue;
    ListItems items(std::move(value));
    // The flags are a single byte, so the value must lie in -128..255.
    items.Number(r.data_packing[p] + kPackingFlags, 1);
    items.HexByte(r.data_packing[p][kPackingDelimiter1]);
    items.HexByte(r.data_packing[p][kPackingDelimiter2]);
    items.Number(r.data_packing[p] + kPackingForceTimeout, 4);
    ctx.Finish(items);
  }
  for (int p = 0; p < ports; ++p) {
    std::string value;
    // If the port's mode has no layout, the tag is still recorded but ReadModeOption changes no
    // field.
    if (!ctx.ReadList(kSecOpModeOption1, PortKey(p + 1), kTagOpMode, value)) continue;
    ListItems items(std::move(value));
    ReadModeOption(items, r, p);
    ctx.Finish(items);
  }
}

}  // namespace lv::core::cfg
