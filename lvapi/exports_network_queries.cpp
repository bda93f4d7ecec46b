// Per-interface queries: address, mask, gateway, address mode, IP-location
// setting and name servers.
#include "lvapi/lvapi.h"
#include "lvapi/query.h"
#include "lvapi/status.h"

using lvapi::QueryExport;
using lvapi::QueryReply;
using lvapi::QueryRequest;

namespace {

// Interface 255 leaves the choice to the device; 0..64 name one.
bool ValidInterface(int32_t iface) { return iface == 255 || (iface >= 0 && iface <= 64); }

// Appends the interface as a little-endian 16-bit value after the key, so interface 255 goes out
// as the bytes FF 00.
QueryRequest InterfaceRequest(std::uint8_t key, std::size_t taken, int32_t iface) {
  return QueryRequest(key, taken).Le16(static_cast<std::uint16_t>(iface));
}

// The four bytes at reply offset 20 are copied out as they stand; the 24 passed as taken is that
// offset plus the four bytes read.
int32_t Address(int32_t h, std::uint8_t key, int32_t iface, uint32_t* out) {
  if (out == nullptr || !ValidInterface(iface)) return lvapi::kResultBadArg;
  return QueryExport(h, InterfaceRequest(key, 24, iface),
                     [&](const QueryReply& reply) { *out = reply.Raw<uint32_t>(20); });
}

}  // namespace

extern "C" {

int32_t dsc_GetIP(int32_t h, int32_t iface, uint32_t* ip) { return Address(h, 0x21, iface, ip); }
int32_t dsc_GetNetmask(int32_t h, int32_t iface, uint32_t* mask) {
  return Address(h, 0x22, iface, mask);
}
int32_t dsc_GetGateway(int32_t h, int32_t iface, uint32_t* gateway) {
  return Address(h, 0x23, iface, gateway);
}

int32_t dsc_GetIPConfig(int32_t h, int32_t iface, int32_t* mode) {
  if (mode == nullptr || !ValidInterface(iface)) return lvapi::kResultBadArg;
  // The address mode is the single byte at reply offset 20, which is why 21 is passed as taken.
  return QueryExport(h, InterfaceRequest(0x24, 21, iface),
                     [&](const QueryReply& reply) { *mode = reply.Byte(20); });
}

int32_t dsc_GetIPLocation(int32_t h, int32_t iface, void* location44) {
  if (location44 == nullptr || !ValidInterface(iface)) return lvapi::kResultBadArg;
  // Fills a 44-byte record: the 40-byte text at reply offset 20 goes to the start, and the four
  // bytes at offset 60 follow it; 64 is the last offset plus four.
  return QueryExport(h, InterfaceRequest(0x25, 64, iface), [&](const QueryReply& reply) {
    auto* record = static_cast<std::uint8_t*>(location44);
    lvapi::CopyText40(reinterpret_cast<char*>(record), reply.At(20));
    std::memcpy(record + 40, reply.At(60), 4);
  });
}

int32_t dsc_GetDNS(int32_t h, int32_t iface, uint32_t* first, uint32_t* second) {
  // Both output pointers and the interface are checked before any query is sent; the two addresses
  // sit back to back at reply offsets 20 and 24.
  if (first == nullptr || second == nullptr || !ValidInterface(iface)) {
    return lvapi::kResultBadArg;
  }
  return QueryExport(h, InterfaceRequest(0x27, 28, iface), [&](const QueryReply& reply) {
    *first = reply.Raw<uint32_t>(20);
    *second = reply.Raw<uint32_t>(24);
  });
}

}  // extern "C"
