// Little-endian request bodies of the serial I/O controls, for tests.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/types.h"

namespace lvdrvtest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes U32(DWORD v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 24)};
}

// The 20 bytes of SET_TIMEOUTS: read interval, multiplier and constant,
// write multiplier and constant.
inline Bytes TimeoutBytes(DWORD interval, DWORD multiplier, DWORD constant, DWORD write_multiplier = 0,
                          DWORD write_constant = 0) {
  Bytes out;
  for (DWORD v : {interval, multiplier, constant, write_multiplier, write_constant}) {
    auto b = U32(v);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

}  // namespace lvdrvtest
