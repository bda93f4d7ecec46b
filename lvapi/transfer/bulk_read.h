// The bulk read over an open session (the device log, the user program's
// configuration): the request, the 8-byte reply with the total, then the
// data into the caller's buffer and any excess read and dropped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lvapi/exchange_settings.h"

namespace lvapi {

inline constexpr std::size_t kReadPiece = 256;
inline constexpr std::size_t kDropPiece = 1024;

// Reads into buffer[0..size); *total gets the device's total length once
// known. An internal status.
int BulkRead(int fd, const ExchangeSettings& settings, std::uint8_t command, std::uint8_t* buffer,
             std::size_t size, std::uint32_t* total);

}  // namespace lvapi
