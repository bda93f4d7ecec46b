/*
 * Copies the entries of a port-table reply into the caller's array. PortEntryCount decides how
 * many entries to copy, and PortTableExport runs the query through QueryExport, zeroes and fills
 * that many output entries, then passes the same reply to `also`.
 */
#include "lvapi/port_table.h"

#include <algorithm>
#include <cstring>

namespace lvapi {

int PortEntryCount(const QueryReply& reply, bool all_ports, std::size_t wire_size) {
  if (!all_ports) return 1;
  // Example: byte 21 says 20, so 16 is kept; if 40 bytes arrived with an 8-byte wire size, (40 -
  // 24) / 8 = 2 entries are copied.
  std::size_t count = std::min<std::size_t>(reply.Byte(21), kMaxPorts);
  return static_cast<int>(std::min(count, reply.EntriesPresent(wire_size)));
}

std::int32_t PortTableExport(std::int32_t h, const QueryRequest& request, bool all_ports,
                             const PortTableLayout& layout, void* out,
                             const std::function<void(const QueryReply&)>& also) {
  return QueryExport(h, request, [&](const QueryReply& reply) {
    const int count = PortEntryCount(reply, all_ports, layout.wire_size);
    auto* to = static_cast<std::uint8_t*>(out);
    std::memset(to, 0, static_cast<std::size_t>(count) * layout.out_size);
    for (int i = 0; i < count; ++i) {
      const std::uint8_t* wire = reply.At(kEntriesAt + static_cast<std::size_t>(i) * layout.wire_size);
      std::uint8_t* entry = to + static_cast<std::size_t>(i) * layout.out_size;
      if (layout.copy == nullptr) {
        std::memcpy(entry, wire, layout.out_size);
      } else {
        layout.copy(wire, entry);
      }
    }
    if (also) also(reply);
  });
}

}  // namespace lvapi
