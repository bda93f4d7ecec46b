// Where the configuration dialog's device-wide values sit inside the
// record's byte blocks (SNMP, mail alert, IP-location, alert masks). Numbers
// are little-endian, addresses in network order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lvadmin/core/cfgfile/record_fields.h"
#include "lvadmin/core/devices/device_record.h"

namespace lv::ui::fields {

// SNMP block: flags 32, community, contact, location, trap server 40 each.
inline constexpr std::size_t kSnmpFlags = 0, kCommunity = 4, kContact = 44, kLocation = 84, kTrapServer = 124;
inline constexpr std::size_t kSnmpText = 40;
inline constexpr std::uint32_t kSnmpBit0 = 1, kSnmpBit1 = 2, kSnmpDisabled = 4;
// Mail block: server 40, authentication 32, from 64, four recipients 64.
inline constexpr std::size_t kMailServer = 0, kMailAuth = 40, kMailFrom = 44, kMailTo = 108;
inline constexpr std::size_t kMailServerText = 40, kMailAddressText = 64;
// IP-location block: server 40, port 16, period 16.
inline constexpr std::size_t kReportServer = 0, kReportPort = 40, kReportPeriod = 42, kReportServerText = 40;
// Alert masks: event, mail, trap, 16 bits each.
inline constexpr std::size_t kEventMask = 0, kMailMask = 2, kTrapMask = 4;

inline std::uint32_t Number(const std::uint8_t* p, std::size_t width) { return core::cfg::GetNumber(p, width); }
inline void SetNumber(std::uint8_t* p, std::size_t width, std::uint32_t v) { core::cfg::SetNumber(p, width, v); }

inline std::uint32_t KernelFirmware(const core::DeviceSettings& s) { return Number(s.kernel_info, 4); }
inline std::uint32_t KernelSerialNumber(const core::DeviceSettings& s) { return Number(s.kernel_info + 8, 4); }

}  // namespace lv::ui::fields
