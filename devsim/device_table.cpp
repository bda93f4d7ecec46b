/*
 * Builds the emulated devices: a series of host addresses, then one Device per address. Each
 * device's model cycles through kModels, and its id, type and MAC bytes come from that model and
 * from the device's position. Also converts between dotted text and network-order addresses.
 */
#include "devsim/device_table.h"

#include <arpa/inet.h>

namespace devsim {

const std::array<Model, 5> kModels = {{
    {0x80007200u, 0x7219, "LV-7210S"},
    {0x80007200u, 0x7229, "LV-7220S"},
    {0x80007200u, 0x7209, "LV-7200T"},
    {0x80007200u, 0x7218, "LV-7210A"},
    {0x80007200u, 0x7228, "LV-7220A"},
}};

std::vector<std::uint32_t> AddressSeries(std::uint32_t first, int count) {
  std::vector<std::uint32_t> result;
  // Counting is done in host order so that ++host carries into the higher octets; each result is
  // converted back to network order. A count of zero or less gives an empty series.
  std::uint32_t host = ntohl(first);
  while (static_cast<int>(result.size()) < count) {
    std::uint8_t last = static_cast<std::uint8_t>(host & 0xff);
    if (last != 0 && last != 255) result.push_back(htonl(host));
    ++host;
  }
  return result;
}

std::vector<Device> MakeDevices(const std::vector<std::uint32_t>& addrs) {
  std::vector<Device> devices;
  for (std::size_t i = 0; i < addrs.size(); ++i) {
    Device device;
    device.model = static_cast<int>(i % kModels.size());
    const Model& model = kModels[static_cast<std::size_t>(device.model)];
    for (int b = 0; b < 4; ++b) {
      // Shifting by 8 * b stores the low byte first, which gives the little-endian byte order.
      device.id_bytes[static_cast<std::size_t>(b)] =
          static_cast<std::uint8_t>(model.device_id >> (8 * b));
    }
    device.type_bytes = {static_cast<std::uint8_t>(model.type_word),
                         static_cast<std::uint8_t>(model.type_word >> 8)};
    std::size_t serial = i + 1;
    // Only the low 16 bits of serial reach the MAC: i = 0 gives 00:01, and i = 255 gives 01:00.
    device.mac = {0x02, 0x4c, 0x56, 0x00, static_cast<std::uint8_t>(serial >> 8),
                  static_cast<std::uint8_t>(serial)};
    device.addr = addrs[i];
    devices.push_back(device);
  }
  return devices;
}

std::string AddressText(std::uint32_t addr) {
  char text[INET_ADDRSTRLEN] = {};
  // addr is already in network order, which is what s_addr holds.
  in_addr in{addr};
  inet_ntop(AF_INET, &in, text, sizeof text);
  return text;
}

bool ParseAddress(const std::string& text, std::uint32_t* addr) {
  in_addr in{};
  // inet_pton returns 1 only for a valid dotted address; on failure *addr is left unchanged.
  if (inet_pton(AF_INET, text.c_str(), &in) != 1) return false;
  *addr = in.s_addr;
  return true;
}

}  // namespace devsim
