/*
 * Converts IPv4 addresses and MACs between network-order integers and text. IpText and IpFromText
 * use the C library's dotted conversion. ParseTypedIp is the strict reader of fields the user
 * types, and IsTypedIpOrEmpty and IpFromTypedText both build on it. Wherever parsing fails, the
 * result is all ones, so an empty or bad field reads as "none".
 */
#include "lvadmin/core/shared/address_text.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>

namespace lv::core {

std::string IpText(std::uint32_t address, bool zero_as_none) {
  if (address == 0 || (zero_as_none && address == kAllOnes)) return {};
  std::uint8_t octets[4];
  // memcpy keeps the in-memory byte order, so for a network-order address the first octet printed
  // is the first byte on the wire.
  std::memcpy(octets, &address, 4);
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", octets[0], octets[1], octets[2], octets[3]);
  return text;
}

std::uint32_t IpFromText(std::string_view text, bool zero_as_none) {
  std::string copy(text);
  in_addr parsed{};
  std::uint32_t address = inet_aton(copy.c_str(), &parsed) != 0 ? parsed.s_addr : kAllOnes;
  if (zero_as_none && address == 0) return kAllOnes;
  return address;
}

std::optional<std::uint32_t> ParseTypedIp(std::string_view text) {
  std::uint8_t octets[4] = {};
  std::size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at >= text.size() || text[at] != '.') return std::nullopt;
      ++at;
    }
    unsigned value = 0;
    std::size_t digits = 0;
    // The digits < 4 bound stops reading after a fourth digit, so "1234" is read just far enough
    // to be rejected below, and value never exceeds 9999.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 4) {
      value = value * 10 + static_cast<unsigned>(text[at] - '0');
      ++at;
      ++digits;
    }
    if (digits == 0 || digits > 3 || value > 255) return std::nullopt;
    octets[part] = static_cast<std::uint8_t>(value);
  }
  // Trailing text, such as a blank after the last part or a fifth part, fails here.
  if (at != text.size()) return std::nullopt;
  std::uint32_t address = 0;
  std::memcpy(&address, octets, 4);
  return address;
}

bool IsTypedIpOrEmpty(std::string_view text) { return text.empty() || ParseTypedIp(text).has_value(); }

std::uint32_t IpFromTypedText(std::string_view text, bool zero_as_none) {
  const std::uint32_t address = ParseTypedIp(text).value_or(kAllOnes);
  if (zero_as_none && address == 0) return kAllOnes;
  return address;
}

bool IsValidHostIp(std::uint32_t address) {
  std::uint8_t octets[4];
  std::memcpy(octets, &address, 4);
  return octets[3] != 0 && octets[3] != 255;
}

bool InRange(std::uint32_t value, std::uint32_t low, std::uint32_t high) {
  return low <= value && value <= high;
}

std::string MacText(const std::uint8_t mac[6]) {
  char text[18];
  std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3],
                mac[4], mac[5]);
  return text;
}

}  // namespace lv::core
