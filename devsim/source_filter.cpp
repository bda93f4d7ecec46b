/*
 * Decides which source addresses devsim answers. A SourceFilter starts with loopback only, gains
 * prefixes through Allow, and Allows accepts an address that any prefix it holds contains.
 */
#include "devsim/source_filter.h"

#include <arpa/inet.h>

#include "devsim/device_table.h"

namespace devsim {

bool Prefix::Contains(std::uint32_t candidate) const {
  if (length == 0) return true;
  // Shifting by 32 is undefined, hence the special case. For /8 the mask is ~(0xffffffff >> 8) =
  // 0xff000000, applied to both addresses after ntohl.
  std::uint32_t mask = length >= 32 ? 0xffffffffu : ~(0xffffffffu >> length);
  return (ntohl(candidate) & mask) == (ntohl(addr) & mask);
}

bool ParsePrefix(const std::string& text, Prefix* prefix) {
  std::size_t slash = text.find('/');
  if (slash == std::string::npos) return false;
  std::string length = text.substr(slash + 1);
  if (length.empty() || length.size() > 2 ||
      length.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  int bits = std::stoi(length);
  if (bits < 1 || bits > 32) return false;  // never "everything"
  prefix->length = bits;
  return ParseAddress(text.substr(0, slash), &prefix->addr);
}

SourceFilter::SourceFilter() { allowed_.push_back(Prefix{htonl(0x7f000000u), 8}); }

bool SourceFilter::Allows(std::uint32_t source) const {
  for (const Prefix& prefix : allowed_) {
    if (prefix.Contains(source)) return true;
  }
  return false;
}

}  // namespace devsim
