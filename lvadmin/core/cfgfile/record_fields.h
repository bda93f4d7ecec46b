// Where the configuration file's values sit in a device record: byte
// offsets into DeviceSettings, including the fields inside the byte blocks
// the library fills (SNMP, mail alert, IP-location, mode records). Numbers
// in the blocks are little-endian.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lvadmin/core/devices/device_record.h"

namespace lv::core::cfg {

// The record's own 32-bit members are read through the same byte view.
static_assert(std::endian::native == std::endian::little);

// A field of a record: its offset and size in bytes. A number field is 1, 2
// or 4 bytes wide; a text field is a character array.
struct FieldAt {
  std::size_t offset;
  std::size_t size;
};

inline std::uint8_t* Bytes(DeviceSettings& s, FieldAt f) {
  return reinterpret_cast<std::uint8_t*>(&s) + f.offset;
}
inline const std::uint8_t* Bytes(const DeviceSettings& s, FieldAt f) {
  return reinterpret_cast<const std::uint8_t*>(&s) + f.offset;
}

// The unsigned value of a 1-, 2- or 4-byte field.
inline std::uint32_t GetNumber(const std::uint8_t* p, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return value;
}
inline void SetNumber(std::uint8_t* p, std::size_t width, std::uint32_t value) {
  for (std::size_t i = 0; i < width; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Device-wide fields.
inline constexpr std::size_t kReachIp = offsetof(DeviceSettings, info) + offsetof(_DS_INFO, reach_ip);
inline constexpr std::size_t kDeviceTime = offsetof(DeviceSettings, device_time);  // eight 16-bit words
inline constexpr std::size_t kSnmp = offsetof(DeviceSettings, snmp);       // flags 32, community, contact, location, trap 40 each
inline constexpr std::size_t kMail = offsetof(DeviceSettings, mail_alert);  // server 40, auth 32, from, recipients 64 each
inline constexpr std::size_t kIpLocation = offsetof(DeviceSettings, ip_location);  // server 40, port 16, period 16
inline constexpr std::size_t kAlert = offsetof(DeviceSettings, alert);      // event, mail, trap masks, 16 each

// Per-port mode records.
inline constexpr std::size_t kPackingFlags = 0;
inline constexpr std::size_t kPackingDelimiter1 = 1;
inline constexpr std::size_t kPackingDelimiter2 = 2;
inline constexpr std::size_t kPackingForceTimeout = 4;  // 32-bit, ms
inline constexpr std::size_t kServerCommandPort = 0;    // 16-bit
inline constexpr std::size_t kServerLocalPort = 2;      // 16-bit
inline constexpr std::size_t kServerMaxConnections = 4;  // 32-bit
inline constexpr std::size_t kClientHostSize = 40;
inline constexpr std::size_t kClientPorts = 160;       // four 16-bit ports
inline constexpr std::size_t kClientConnectMode = 168;  // 16-bit
inline constexpr std::size_t kUdpRangeSize = 12;        // begin 32, end 32, port 16, 2 unused
inline constexpr std::size_t kUdpLocalPort = 48;        // 16-bit
inline constexpr int kDestinations = 4;
// Port alert entry: byte 1 mail, byte 2 trap.
inline constexpr std::size_t kPortAlertMail = 1;
inline constexpr std::size_t kPortAlertTrap = 2;
// Accessible-IP rule: active flag, IP, netmask (32-bit each).
inline constexpr std::size_t kRuleActive = 0;
inline constexpr std::size_t kRuleIp = 4;
inline constexpr std::size_t kRuleNetmask = 8;

// The number of per-port keys: the record's port count, kept inside the
// record's arrays.
inline int PortsOf(const DeviceSettings& s) {
  if (s.port_count < 0) return 0;
  return s.port_count > kMaxPorts ? kMaxPorts : s.port_count;
}

}  // namespace lv::core::cfg
