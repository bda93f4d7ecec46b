// Network settings over the session: address, mask, gateway, address
// mode, IP-location target and name servers per interface, and the
// accessible-IP filter.
#include <cstring>

#include "lvapi/lvapi.h"
#include "lvapi/setting.h"
#include "lvapi/status.h"

using lvapi::SessionRequest;
using lvapi::SettingExport;
using lvapi::ValidInterface;

namespace {

// The caller's table is 16 entries of 12 bytes, 192 bytes in all.
constexpr int kFilterEntries = 16;
constexpr std::size_t kFilterEntrySize = 12;

// Address at 4, the interface at 8.
std::int32_t AddressSetting(std::int32_t h, std::uint8_t command, std::int32_t iface,
                            std::uint32_t addr, bool args_ok) {
  // args_ok and the interface check are combined into one argument check. The address fills
  // offsets 4 to 7, and the interface is little-endian at 8 and 9.
  return SettingExport(h, args_ok && ValidInterface(iface), [&] {
    return SessionRequest(command, 10).Raw(4, &addr, 4).Le16(8, static_cast<std::uint16_t>(iface));
  });
}

SessionRequest FilterRequest(std::uint8_t mode, std::uint8_t index, const std::uint8_t* entry) {
  // The mode byte is at offset 4, the index at 5 and the 12-byte entry at 8 to 19, filling the
  // 20-byte request.
  return SessionRequest(0x51, 20).Byte(4, mode).Byte(5, index).Raw(8, entry, kFilterEntrySize);
}

}  // namespace

extern "C" {

int32_t dsc_SetIP(int32_t h, int32_t iface, uint32_t ip) {
  // The last octet, held in the top byte of the network-order value.
  const std::uint8_t last = static_cast<std::uint8_t>(ip >> 24);
  return AddressSetting(h, 0x21, iface, ip, last != 0 && last != 255);
}

int32_t dsc_SetNetmask(int32_t h, int32_t iface, uint32_t mask) {
  return AddressSetting(h, 0x22, iface, mask, true);
}

int32_t dsc_SetGateway(int32_t h, int32_t iface, uint32_t gateway) {
  return AddressSetting(h, 0x23, iface, gateway, true);
}

int32_t dsc_SetIPConfig(int32_t h, int32_t iface, int32_t mode) {
  return SettingExport(h, ValidInterface(iface), [&] {
    // Only the low byte of the mode is sent, at offset 6 after the interface.
    return SessionRequest(0x24, 7)
        .Le16(4, static_cast<std::uint16_t>(iface))
        .Byte(6, static_cast<std::uint8_t>(mode));
  });
}

int32_t dsc_SetIPLocation(int32_t h, int32_t iface, const void* location44) {
  if (location44 == nullptr) return lvapi::kResultBadArg;
  const auto* record = static_cast<const std::uint8_t*>(location44);
  return SettingExport(h, ValidInterface(iface), [&] {
    // The text is capped at 39 characters at offset 8, and the four bytes at record 40 go to
    // offset 48.
    return SessionRequest(0x25, 52)
        .Le16(4, static_cast<std::uint16_t>(iface))
        .Text(8, reinterpret_cast<const char*>(record), 39)
        .Raw(48, record + 40, 4);
  });
}

int32_t dsc_SetDNS(int32_t h, int32_t iface, uint32_t first, uint32_t second) {
  // Unlike ValidInterface, interface 0 is refused here; only 1 to 64 and 255 pass.
  return SettingExport(h, iface == 255 || (iface >= 1 && iface <= 64), [&] {
    return SessionRequest(0x27, 16)
        .Le16(4, static_cast<std::uint16_t>(iface))
        .Raw(8, &first, 4)
        .Raw(12, &second, 4);
  });
}

int32_t dsc_SetIPFilter(int32_t h, int32_t mode, const void* entries12) {
  if (entries12 == nullptr) return lvapi::kResultBadArg;
  const auto* entries = static_cast<const std::uint8_t*>(entries12);
  return lvapi::SessionExport(h, true, [&](const lvapi::OpenSession& session) {
    // Each entry as an entry write; then the filter's mode, with entry 0.
    for (int i = 0; i < kFilterEntries; ++i) {
      // The first failing entry write ends the call, so later entries and the mode are not sent.
      int status = session.Command(FilterRequest(
          1, static_cast<std::uint8_t>(i), entries + static_cast<std::size_t>(i) * kFilterEntrySize));
      if (status != lvapi::kOk) return status;
    }
    // The mode write is sent with index 0 and carries entry 0's bytes again.
    return session.Command(FilterRequest(static_cast<std::uint8_t>(mode), 0, entries));
  });
}

}  // extern "C"
