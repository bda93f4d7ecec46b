/*
 * Builds the per-port texts of the COM Mapping and Port Monitor views from a device's settings and
 * its monitor figures. The state and connected-address texts scan the monitor's connection table,
 * capped at kConnectionEntries. EstablishedForPort or UdpEntryForPort decides whether an entry
 * belongs to port k. In the plain table form an entry is matched by ports derived from the port's
 * settings; otherwise it is matched by the entry's one-based serial port number. Every exported
 * port function returns the empty text for k outside 0..kMaxPorts-1.
 */
#include "lvadmin/core/shared/port_texts.h"

#include <algorithm>
#include <array>

#include "lvadmin/core/devices/device_layouts.h"
#include "lvadmin/core/shared/address_text.h"
#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/core/texts/name_tables.h"
#include "lvadmin/core/texts/string_table.h"

namespace lv::core {
namespace {

// Index 12 is 9600 and index 16 is 115200; ComBaudRate turns index 17 and above into 0.
constexpr std::array<std::uint32_t, 17> kComBaudTable = {
    50, 75, 110, 134, 150, 300, 600, 1200, 1800, 2400, 4800, 7200, 9600, 19200, 38400, 57600, 115200};

constexpr int kTagFifo = 90;

constexpr std::uint8_t kEstablished = 4;
constexpr std::uint8_t kProtocolTcp = 1;
constexpr std::uint8_t kProtocolUdp = 0;
// Virtual COM port k listens on 950 + k, so port 0 listens on 950 and port 3 on 953.
constexpr std::uint16_t kVirtualComBasePort = 950;

bool ValidPort(int k) { return k >= 0 && k < kMaxPorts; }

int ConnectionCount(const MonitorFigures& m) {
  // The device's count is clamped, so ReadConnection is never asked for an index past the table.
  return static_cast<int>(std::min<std::uint32_t>(m.conn_count, kConnectionEntries));
}

// Whether an established entry belongs to port k in the plain table form,
// where it is told by its ports (the extended form carries the port number).
bool PlainEntryBelongs(const DeviceSettings& s, const ConnectionEntry& e, int k) {
  switch (s.op_mode[k]) {
    case kModeVirtualCom:
      return e.local_port == kVirtualComBasePort + k;
    case kModeTcpServer:
      return e.local_port == TcpServerLocalPort(s, k);
    case kModeTcpClient:
      for (int d = 0; d < kClientDestinations; ++d) {
        if (e.remote_port != TcpClientPort(s, k, d)) continue;
        std::uint32_t host = IpFromText(TcpClientHost(s, k, d), false);
        if (host == 0 || host == e.remote_ip) return true;
      }
      return false;
    default:
      return false;
  }
}

bool EstablishedForPort(const DeviceSettings& s, const ConnectionEntry& e, int k) {
  if (e.state != kEstablished) return false;
  if (PlainConnectionTable(s)) return PlainEntryBelongs(s, e, k);
  // In the extended form serial_port counts from 1, so port k = 0 matches entries with serial_port
  // 1.
  return e.serial_port == k + 1;
}

bool UdpEntryForPort(const DeviceSettings& s, const ConnectionEntry& e, int k) {
  // In the plain form a UDP entry must have the port's UDP local port and a real remote address,
  // neither 0 nor all ones.
  if (!PlainConnectionTable(s)) return e.serial_port == k + 1;
  return e.protocol == kProtocolUdp && e.local_port == UdpLocalPort(s, k) && e.remote_ip != 0 &&
         e.remote_ip != kAllOnes;
}

}  // namespace

std::uint32_t ComBaudRate(std::uint32_t baud_index) {
  return baud_index < kComBaudTable.size() ? kComBaudTable[baud_index] : 0;
}

std::string ComModeText(const MessageTexts& texts, std::uint32_t transmission_mode,
                        std::uint32_t fifo) {
  return std::string(BuiltinText(transmission_mode != 0 ? 61 : 60)) + ", " +
         texts.GetTagStringText(kTagFifo) + " " + std::string(BuiltinText(fifo != 0 ? 63 : 62));
}

std::string ComSerialText(std::uint32_t baud_index, std::uint32_t parity,
                          std::uint32_t data_bits, std::uint32_t stop_bits, std::uint32_t flow) {
  return std::to_string(ComBaudRate(baud_index)) + ", " + std::string(ParityName(parity)) + ", " +
         std::to_string(data_bits + 5) + ", " + std::string(StopBitName(stop_bits)) + ", " +
         std::string(FlowControlName(flow));
}

std::string SerialParamText(const DeviceSettings& s, int k) {
  if (!ValidPort(k)) return {};
  const SerialIoCtl& io = s.serial[k];
  std::string text = std::to_string(io.baud) + ",";
  switch (io.line & 0x38) {
    case 0: text += "N,"; break;
    case 8: text += "O,"; break;
    case 24: text += "E,"; break;
    case 40: text += "M,"; break;
    case 56: text += "S,"; break;
    default: break;
  }
  int data_bits = (io.line & 3) + 5;
  text += std::to_string(data_bits) + ",";
  if ((io.line & 4) == 0) {
    text += "1,";
  } else {
    // Bit 2 set means 1.5 stop bits with five data bits and 2 stop bits otherwise.
    text += data_bits == 5 ? "1.5," : "2,";
  }
  static constexpr std::array<std::string_view, 4> kFlow = {"No flowctrl", "RTS/CTS", "XON/XOFF",
                                                            "DTR/DSR"};
  // A flow index of 4 or more adds nothing, which leaves the trailing comma.
  if (io.flow < kFlow.size()) text += kFlow[io.flow];
  return text;
}

std::string LineSignalText(const MonitorFigures& m, int k) {
  if (!ValidPort(k)) return {};
  std::uint8_t bits = m.line_status[k];
  // Upper case marks a set bit and lower case a clear one; RTS is bit 1, DTR bit 0, CTS bit 4, DSR
  // bit 5 and DCD bit 7.
  auto signal = [bits](std::uint8_t mask, const char* upper, const char* lower) {
    return std::string((bits & mask) != 0 ? upper : lower);
  };
  return signal(2, "RTS,", "rts,") + signal(1, "DTR,", "dtr,") + signal(16, "CTS,", "cts,") +
         signal(32, "DSR,", "dsr,") + signal(128, "DCD", "dcd");
}

std::string PortStateText(const DeviceSettings& s, const MonitorFigures& m, int k) {
  if (!ValidPort(k)) return {};
  const char* idle = nullptr;
  switch (s.op_mode[k]) {
    case kModeVirtualCom:
    case kModeTcpServer: idle = "Listen"; break;
    case kModeTcpClient: idle = "Connecting"; break;
    // UDP is reported as transferring data without looking at the connection table.
    case kModeUdp: return "Data Transfer";
    default: return {};
  }
  // Any established entry belonging to the port turns the idle word into "Connected".
  for (int i = 0; i < ConnectionCount(m); ++i) {
    if (EstablishedForPort(s, ReadConnection(m, i), k)) return "Connected";
  }
  return idle;
}

std::string ConnectedIpText(const DeviceSettings& s, const MonitorFigures& m, int k) {
  if (!ValidPort(k)) return {};
  std::uint32_t mode = s.op_mode[k];
  std::string text;
  for (int i = 0; i < ConnectionCount(m); ++i) {
    ConnectionEntry e = ReadConnection(m, i);
    // UDP entries are listed by remote address only, without a port.
    if (mode == kModeUdp) {
      if (UdpEntryForPort(s, e, k)) text += "[" + IpText(e.remote_ip, true) + "]";
      continue;
    }
    // Any other mode ends the scan, so such a port always gets the empty text.
    if (mode != kModeVirtualCom && mode != kModeTcpServer && mode != kModeTcpClient) break;
    if (!EstablishedForPort(s, e, k)) continue;
    // The plain table also holds non-TCP entries, and these are skipped.
    if (PlainConnectionTable(s) && e.protocol != kProtocolTcp) continue;
    text += "[" + IpText(e.remote_ip, true) + ":" + std::to_string(e.remote_port) + "]";
  }
  return text;
}

}  // namespace lv::core
