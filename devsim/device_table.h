// The emulated devices: their model (device id, type word), MAC and
// address. Multi-byte identity values travel as their little-endian bytes:
// device id 0x80007200 as 00 72 00 80, type word 0x7219 as 19 72.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

struct Model {
  std::uint32_t device_id;
  std::uint16_t type_word;
  const char* name;
};

// The models the administrator knows, in its table's order.
extern const std::array<Model, 5> kModels;

struct Device {
  std::array<std::uint8_t, 4> id_bytes{};
  std::array<std::uint8_t, 2> type_bytes{};
  std::array<std::uint8_t, 6> mac{};
  std::uint32_t addr = 0;  // network order
  int model = 0;
};

// The loopback address scheme: `count` host addresses counting up from
// `first` (network order), skipping addresses whose last octet is 0 or 255.
// 127.0.1.1 upwards gives 127.0.1.1..127.0.1.254, 127.0.2.1, ...
std::vector<std::uint32_t> AddressSeries(std::uint32_t first, int count);

// Device i gets model i mod 5 and MAC 02:4c:56:00:hi:lo with hi:lo = i + 1.
std::vector<Device> MakeDevices(const std::vector<std::uint32_t>& addrs);

std::string AddressText(std::uint32_t addr);
// Parses a dotted address to network order; false when it is not one.
bool ParseAddress(const std::string& text, std::uint32_t* addr);

}  // namespace devsim
