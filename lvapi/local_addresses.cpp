/*
 * Builds the local IPv4 address list, in network byte order, either from the LV_LOCAL_ADDRS
 * variable or from the machine's interfaces. A set variable wins even when it is invalid: the
 * result is then empty, with no fall back to the interfaces.
 */
#include "lvapi/local_addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdlib>
#include <string>

namespace lvapi {

std::optional<std::vector<std::uint32_t>> ParseAddressList(std::string_view text) {
  std::vector<std::uint32_t> result;
  while (!text.empty()) {
    std::size_t comma = text.find(',');
    std::string item(text.substr(0, comma));
    in_addr parsed{};
    if (item.empty() || inet_pton(AF_INET, item.c_str(), &parsed) != 1) return std::nullopt;
    result.push_back(parsed.s_addr);
    // Checked after each push, so a 17th entry fails the whole list rather than being dropped.
    if (result.size() > kMaxLocalAddresses) return std::nullopt;
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
    if (text.empty()) return std::nullopt;  // trailing comma
  }
  if (result.empty()) return std::nullopt;
  return result;
}

namespace {

// getifaddrs lists addresses grouped by interface in the kernel's order.
std::vector<std::uint32_t> InterfaceAddresses() {
  std::vector<std::uint32_t> result;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return result;
  // Interface addresses past the 16th are dropped, whereas a variable with too many entries fails.
  for (ifaddrs* entry = list; entry != nullptr && result.size() < kMaxLocalAddresses;
       entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
    result.push_back(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
  }
  freeifaddrs(list);
  return result;
}

}  // namespace

std::vector<std::uint32_t> ReadLocalAddresses() {
  const char* configured = std::getenv("LV_LOCAL_ADDRS");
  if (configured != nullptr) {
    auto parsed = ParseAddressList(configured);
    return parsed ? *parsed : std::vector<std::uint32_t>{};
  }
  return InterfaceAddresses();
}

}  // namespace lvapi
