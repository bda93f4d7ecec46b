// The devices' answers to the UDP queries: one encoder per key, each
// turning the device's settings into the reply layout of its key.
// Non-address multi-byte values go out little-endian; the entry counts of
// the connection and interface tables big-endian; the page number of the
// paged connection table little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "devsim/model/device_settings.h"

namespace devsim::model {

inline constexpr std::size_t kHeaderSize = 20;

// True for the keys the devices answer as queries (not the search or the
// device information of key 0x01).
bool IsQueryKey(std::uint8_t key);

// The whole reply to a query (header bytes 0-19 left zero for the caller
// to fill), or nullopt when the device refuses it (a port, interface or
// entry it does not have).
std::optional<std::vector<std::uint8_t>> EncodeQuery(const DeviceSettings& settings,
                                                     const std::uint8_t* request,
                                                     std::size_t length);

}  // namespace devsim::model
