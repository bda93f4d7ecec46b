/*
 * Small helpers over the mapping records: the default port, conversion between the stored
 * network-order address and a host number, and server identity.
 */
#include "lvadmin/commap/com_map_types.h"

#include <arpa/inet.h>

#include <algorithm>

namespace lv::commap {

ComMapPort DefaultMappedPort(uint16_t com_index) {
  ComMapPort port;
  port.com_index = com_index;
  port.enabled = 1;
  port.baud_index = kDefaultBaudIndex;
  // 3 means 8 data bits, since the field holds bits minus 5; parity, stop bits and flow stay 0.
  port.data_bits = 3;
  return port;
}

uint32_t AddressNumber(const _DS_INFO& info) { return ntohl(info.reach_ip); }

uint32_t ReachIpFromNumber(uint32_t number) { return htonl(number); }

uint32_t TypeField(const _DS_INFO& info) {
  return static_cast<uint32_t>(info.dev_type) | static_cast<uint32_t>(info.flags) << 16;
}

bool SameServer(const _DS_INFO& a, const _DS_INFO& b) {
  return a.reach_ip == b.reach_ip && a.dev_id == b.dev_id && a.dev_type == b.dev_type;
}

int UsablePorts(const _SVRCOMINFO& entry) { return std::clamp(entry.port_count, 0, kPortsPerServer); }

}  // namespace lv::commap
