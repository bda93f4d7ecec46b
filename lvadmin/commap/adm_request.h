// The 24-byte request of the driver's control device, which adds or
// removes one COM device.
#pragma once

#include <array>
#include <cstdint>

#include "lvadmin/commap/com_map_types.h"

namespace lv::commap {

inline constexpr uint32_t kIoctlAdmAddPort = 0x1B2190;     // create the COM device
inline constexpr uint32_t kIoctlAdmRemovePort = 0x1B2194;  // delete the device holding the COM number
inline constexpr std::size_t kAdmDevRequestSize = 24;

struct AdmDevRequest {
  uint32_t address = 0;  // first octet most significant
  uint32_t port = 0;     // 1..16
  uint32_t com = 0;      // 1..255, COM256 as 0
  uint8_t mode = 0;      // transmission-mode byte
  uint8_t fifo = 0;      // FIFO byte
  uint32_t apid = 0;
  uint32_t hwid = 0;     // type word and flags

  bool operator==(const AdmDevRequest&) const = default;
};

AdmDevRequest MakeAdmDevRequest(const _SVRCOMINFO& entry, int port_index);

// Little-endian; the two reserved bytes at 14 are zero.
std::array<uint8_t, kAdmDevRequestSize> EncodeAdmDevRequest(const AdmDevRequest& request);

// An address the driver may connect to: neither 0 nor 255.255.255.255.
bool IsServerAddressUsable(uint32_t address);

}  // namespace lv::commap
