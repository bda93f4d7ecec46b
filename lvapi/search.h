// Device search: rounds of search datagrams, each listing the devices
// already found, from one socket per local address.
#pragma once

#include <cstdint>
#include <vector>

#include "lvapi/exchange_settings.h"
#include "lvapi/lvapi.h"

namespace lvapi {

inline constexpr std::size_t kMaxSearchDevices = 512;
inline constexpr std::size_t kMaxListedDevices = 256;
inline constexpr std::size_t kSearchReplySize = 24;
inline constexpr std::size_t kListEntrySize = 12;

// Runs one search to target (0 or all-ones: broadcast). Returns an internal
// status: kOk, kTimeout (unicast found nothing), kSocketError, kCancelled,
// kNoMemory.
int RunSearch(std::uint32_t target, DSC_SEARCH_PROC callback,
              const std::vector<std::uint32_t>& local_addrs, const ExchangeSettings& options);

}  // namespace lvapi
