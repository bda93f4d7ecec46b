// The device record of the device-control library, as the COM mapping
// copies it into its entries (28 bytes, packed).
//
// The library's own header defines it; until that header is part of the
// build the same layout is declared here.
#pragma once

#include <cstddef>
#include <cstdint>

#if __has_include("lvapi/lvapi.h")
#include "lvapi/lvapi.h"
#else
#pragma pack(push, 1)
typedef struct _DS_INFO {
  uint32_t dev_id;    // device id, bytes as they arrive on the wire
  uint16_t dev_type;  // type word, bytes as they arrive on the wire
  uint16_t flags;     // bit 0: found by a unicast search
  uint32_t dev_ip;    // the address the device reports
  uint32_t reach_ip;  // where requests go (network byte order)
  uint32_t local_ip;  // local address on which its reply arrived
  uint8_t mac[6];
  uint8_t reserved[2];
} _DS_INFO;
#pragma pack(pop)
#endif

static_assert(sizeof(_DS_INFO) == 28);
static_assert(offsetof(_DS_INFO, dev_type) == 4 && offsetof(_DS_INFO, flags) == 6);
static_assert(offsetof(_DS_INFO, reach_ip) == 12 && offsetof(_DS_INFO, mac) == 20);
