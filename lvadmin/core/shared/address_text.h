// Text forms of IPv4 addresses and MACs. Addresses are in network order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lv::core {

inline constexpr std::uint32_t kAllOnes = 0xFFFFFFFFu;

// Dotted form; 0 gives the empty text, and with zero_as_none also
// 255.255.255.255.
std::string IpText(std::uint32_t address, bool zero_as_none);
// The classic dotted-address conversion (unparsable or empty: all ones);
// with zero_as_none a result of 0 becomes 255.255.255.255.
std::uint32_t IpFromText(std::string_view text, bool zero_as_none);
// The one reader of the addresses the user types: exactly four parts of one
// to three decimal digits, each 0..255, separated by dots; leading zeros
// are decimal ("192.168.001.010" is 192.168.1.10). Nothing for any other
// text ("300.1.2.3", "10.1", "0x0a.0.0.1", " 10.0.0.1", the empty text).
std::optional<std::uint32_t> ParseTypedIp(std::string_view text);
// An address field that may stay empty (the empty field means none): the
// empty text or one ParseTypedIp reads.
bool IsTypedIpOrEmpty(std::string_view text);
// ParseTypedIp's address; any other text gives all ones (the "none" of an
// empty field); with zero_as_none so does 0.0.0.0.
std::uint32_t IpFromTypedText(std::string_view text, bool zero_as_none);
// False when the last octet is 0 or 255.
bool IsValidHostIp(std::uint32_t address);
bool InRange(std::uint32_t value, std::uint32_t low, std::uint32_t high);
// "%02X:%02X:%02X:%02X:%02X:%02X".
std::string MacText(const std::uint8_t mac[6]);

}  // namespace lv::core
