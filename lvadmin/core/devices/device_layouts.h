// Readers of the fields this program interprets inside the byte blocks of a
// device record. Values are little-endian; every text is bounded by its
// field size, since a device may fill a field without a terminating zero.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "lvadmin/core/devices/device_record.h"

namespace lv::core {

inline std::uint16_t ReadLe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t ReadLe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void WriteLe16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Text up to the first zero or the end of the field, whichever is first.
template <std::size_t N>
std::string BoundedText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}
inline std::string BoundedText(const std::uint8_t* field, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(field);
  return std::string(text, strnlen(text, size));
}

// Kernel information: three 32-bit values, protection word, table-form word.
inline std::uint32_t KernelValue(const DeviceSettings& s, int i) {
  return ReadLe32(s.kernel_info + 4 * i);
}
inline bool HasPassword(const DeviceSettings& s) { return (ReadLe16(s.kernel_info + 12) & 1) != 0; }
// The plain connection-table form: the device answers the plain netstat.
inline bool PlainConnectionTable(const DeviceSettings& s) {
  return ReadLe16(s.kernel_info + 14) == 1;
}

// A locked device has a password and no successful unlock.
inline bool IsLocked(const DeviceRecord& r) {
  return HasPassword(r.settings) && !r.HasState(kUnlocked);
}

// The device saved its settings and restarted, has not answered since, and
// its restart time has not passed (now: the tick count in ms).
inline bool IsRestarting(const DeviceRecord& r, std::uint32_t now) {
  const std::uint32_t until = r.runtime.restart_until.load();
  return until != 0 && static_cast<std::int32_t>(until - now) > 0;
}

inline std::uint16_t TcpServerLocalPort(const DeviceSettings& s, int port) {
  return ReadLe16(s.tcp_server_mode[port] + 2);
}

inline constexpr int kClientDestinations = 4;
inline std::string TcpClientHost(const DeviceSettings& s, int port, int destination) {
  return BoundedText(s.tcp_client_mode[port] + 40 * destination, 40);
}
inline std::uint16_t TcpClientPort(const DeviceSettings& s, int port, int destination) {
  return ReadLe16(s.tcp_client_mode[port] + 160 + 2 * destination);
}

inline std::uint16_t UdpLocalPort(const DeviceSettings& s, int port) {
  return ReadLe16(s.udp_mode[port] + 48);
}

// One entry of the connection table.
struct ConnectionEntry {
  std::uint32_t remote_ip;  // network order, as stored
  std::uint16_t remote_port;
  std::uint16_t local_port;
  std::uint8_t protocol;     // 1 TCP, 0 UDP
  std::uint8_t state;        // 4 established
  std::uint8_t serial_port;  // from 1
};

inline ConnectionEntry ReadConnection(const MonitorFigures& m, int i) {
  const std::uint8_t* e = m.conn_table[i];
  ConnectionEntry entry{};
  std::memcpy(&entry.remote_ip, e, 4);
  entry.remote_port = ReadLe16(e + 8);
  entry.local_port = ReadLe16(e + 10);
  entry.protocol = e[12];
  entry.state = e[13];
  entry.serial_port = e[14];
  return entry;
}

}  // namespace lv::core
