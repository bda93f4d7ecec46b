// Port-table replies: byte 21 counts the entries, which start at offset
// 24, each of the key's wire size. A request for port 0 takes every entry
// the device sent, at most 16; a request for one port takes the first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "lvapi/query.h"

namespace lvapi {

inline constexpr int kMaxPorts = 16;

struct PortTableLayout {
  std::size_t wire_size;
  std::size_t out_size;
  // Turns one wire entry into one output entry (zeroed before); null
  // copies the entry as it is.
  void (*copy)(const std::uint8_t* wire, std::uint8_t* out) = nullptr;
};

// Entries to copy from a port-table reply.
int PortEntryCount(const QueryReply& reply, bool all_ports, std::size_t wire_size);

// Runs the query and fills `out`: its entries to be written are zeroed and
// then filled, only on success. `all_ports` is true when the request asked
// for every port. `also` takes further outputs from the same reply.
std::int32_t PortTableExport(std::int32_t h, const QueryRequest& request, bool all_ports,
                             const PortTableLayout& layout, void* out,
                             const std::function<void(const QueryReply&)>& also = {});

}  // namespace lvapi
