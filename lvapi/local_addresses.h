// The library's local IPv4 address list: the addresses the search sends
// from, one socket each.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace lvapi {

inline constexpr std::size_t kMaxLocalAddresses = 16;

// Parses "a.b.c.d,e.f.g.h" (network-order results). Empty items, bad
// addresses or more than 16 entries make the whole list invalid.
std::optional<std::vector<std::uint32_t>> ParseAddressList(std::string_view text);

// LV_LOCAL_ADDRS when set; otherwise the IPv4 addresses of the interfaces
// that are up, loopback excluded, at most 16, in interface order. An empty
// result means the list cannot be made.
std::vector<std::uint32_t> ReadLocalAddresses();

}  // namespace lvapi
