// Serial-port queries, the accessible-IP filter and the port alerts: all
// port tables.
#include <cstring>

#include "lvapi/lvapi.h"
#include "lvapi/port_table.h"
#include "lvapi/status.h"

using lvapi::PortTableExport;
using lvapi::PortTableLayout;
using lvapi::QueryRequest;

namespace {

// Port 0 is accepted along with 1 to kMaxPorts; callers pass port == 0 on to PortTableExport as
// its flag.
bool ValidPort(int32_t port) { return port >= 0 && port <= lvapi::kMaxPorts; }

// A 32-bit value and two bytes; output bytes 6 and 7 stay 0.
void CopyIoCtl(const std::uint8_t* wire, std::uint8_t* out) { std::memcpy(out, wire, 6); }

// The wire byte is read as signed and widened, so 0xFF becomes -1 and 0x05 becomes 5; the four
// bytes are written in host order.
void CopySignExtended(const std::uint8_t* wire, std::uint8_t* out) {
  const auto mode = static_cast<int32_t>(static_cast<int8_t>(wire[0]));
  std::memcpy(out, &mode, sizeof mode);
}

// The first two of four wire bytes.
void CopyFirstHalf(const std::uint8_t* wire, std::uint8_t* out) { std::memcpy(out, wire, 2); }

// A name of at most 15 characters, zero-terminated.
void CopyPortName(const std::uint8_t* wire, std::uint8_t* out) {
  // Only the counted bytes are written. The rest of the 16-byte entry, terminator included, is
  // left as it was, and an entry with no zero in its first 15 bytes is cut at 15.
  std::size_t length = 0;
  while (length < 15 && wire[length] != 0) ++length;
  std::memcpy(out, wire, length);
}

// The copiers show the order of the two sizes: kOpMode reads one wire byte and writes four, and
// kTime reads four and keeps two. Each layout without a copier has equal sizes.
constexpr PortTableLayout kIoCtl{8, 8, CopyIoCtl};
constexpr PortTableLayout kByte{1, 1};
constexpr PortTableLayout kCounters{16, 16};
constexpr PortTableLayout kName{16, 16, CopyPortName};
constexpr PortTableLayout kOpMode{1, 4, CopySignExtended};
constexpr PortTableLayout kEight{8, 8};
constexpr PortTableLayout kTime{4, 2, CopyFirstHalf};
constexpr PortTableLayout kTcpClient{172, 172};
constexpr PortTableLayout kUdp{52, 52};
constexpr PortTableLayout kFilterEntry{12, 12};
constexpr PortTableLayout kAlert{4, 4};

// The request is the key and taken size followed by one port byte.
int32_t PortOnly(int32_t h, std::uint8_t key, std::size_t taken, int32_t port,
                 const PortTableLayout& layout, void* out) {
  if (out == nullptr || !ValidPort(port)) return lvapi::kResultBadArg;
  return PortTableExport(h, QueryRequest(key, taken).Byte(static_cast<std::uint8_t>(port)),
                         port == 0, layout, out);
}

// The selector is sent as its low byte without any check, so 257 goes out as 1.
int32_t PortAndSelector(int32_t h, std::uint8_t key, std::size_t taken, int32_t port,
                        int32_t selector, const PortTableLayout& layout, void* out) {
  if (out == nullptr || !ValidPort(port)) return lvapi::kResultBadArg;
  QueryRequest request = QueryRequest(key, taken)
                             .Byte(static_cast<std::uint8_t>(port))
                             .Byte(static_cast<std::uint8_t>(selector));
  return PortTableExport(h, request, port == 0, layout, out);
}

}  // namespace

extern "C" {

int32_t dsc_GetSerialIOCtl(int32_t h, int32_t port, int32_t selector, void* out8) {
  return PortAndSelector(h, 0x31, 152, port, selector, kIoCtl, out8);
}
int32_t dsc_GetSerialFIFO(int32_t h, int32_t port, int32_t selector, uint8_t* out) {
  return PortAndSelector(h, 0x32, 40, port, selector, kByte, out);
}
int32_t dsc_GetSerialInterface(int32_t h, int32_t port, int32_t selector, uint8_t* out) {
  return PortAndSelector(h, 0x34, 40, port, selector, kByte, out);
}
int32_t dsc_GetSerialLineStatus(int32_t h, int32_t port, uint8_t* out) {
  return PortOnly(h, 0x35, 40, port, kByte, out);
}
int32_t dsc_GetSerialDataCount(int32_t h, int32_t port, void* out16) {
  return PortOnly(h, 0x36, 280, port, kCounters, out16);
}
int32_t dsc_GetSerialPortName(int32_t h, int32_t port, char* names16) {
  return PortOnly(h, 0x37, 280, port, kName, names16);
}
// Each port's mode arrives as one byte and is widened to a signed 32-bit value, so modes must hold
// room for four bytes per entry.
int32_t dsc_GetOpMode(int32_t h, int32_t port, int32_t* modes) {
  return PortOnly(h, 0x41, 40, port, kOpMode, modes);
}
int32_t dsc_GetDataPacking(int32_t h, int32_t port, void* out8) {
  // The port and a zero byte.
  return PortAndSelector(h, 0x42, 152, port, 0, kEight, out8);
}
int32_t dsc_GetInactivityTime(int32_t h, int32_t port, uint16_t* out) {
  return PortOnly(h, 0x44, 88, port, kTime, out);
}
int32_t dsc_GetTCPAliveTime(int32_t h, int32_t port, uint16_t* out) {
  return PortOnly(h, 0x45, 88, port, kTime, out);
}
int32_t dsc_GetDriverMode(int32_t h, int32_t port, uint8_t* out) {
  return PortOnly(h, 0x46, 40, port, kByte, out);
}
int32_t dsc_GetTCPServerMode(int32_t h, int32_t port, void* out8) {
  return PortOnly(h, 0x47, 152, port, kEight, out8);
}
int32_t dsc_GetTCPClientMode(int32_t h, int32_t port, void* out172) {
  // Port 0 is rejected here, so only the one-port form is asked for; ValidPort still catches ports
  // above kMaxPorts.
  if (port < 1) return lvapi::kResultBadArg;  // one port only
  return PortOnly(h, 0x48, 196, port, kTcpClient, out172);
}
int32_t dsc_GetUDPMode(int32_t h, int32_t port, void* out52) {
  return PortOnly(h, 0x49, 858, port, kUdp, out52);
}

int32_t dsc_GetIPFilter(int32_t h, int32_t index, int32_t* mode, void* entries12) {
  if (mode == nullptr || entries12 == nullptr) return lvapi::kResultBadArg;
  // The index is the device's to judge; it is sent as one byte.
  const auto index_byte = static_cast<std::uint8_t>(index);
  // Only the low byte of the index is sent, so 256 goes out as 0 and then also sets the flag as if
  // 0 had been passed. The mode is read from reply byte 22 beside the table.
  return PortTableExport(h, QueryRequest(0x51, 216).Byte(index_byte), index_byte == 0,
                         kFilterEntry, entries12,
                         [&](const lvapi::QueryReply& reply) { *mode = reply.Byte(22); });
}

int32_t dsc_GetPortAlert(int32_t h, int32_t port, uint32_t* alerts) {
  // The port is only validated. The request always carries four zero bytes with the flag set, so
  // alerts receives the whole table whichever port was named.
  if (alerts == nullptr || !ValidPort(port)) return lvapi::kResultBadArg;
  // Every port's word, whatever port was asked for: a 32-bit port of 0.
  QueryRequest request = QueryRequest(0x53, 88).Byte(0).Byte(0).Byte(0).Byte(0);
  return PortTableExport(h, request, true, kAlert, alerts);
}

}  // extern "C"
