/*
 * Turns one port of a mapping entry into the driver's add or remove request and packs it into the
 * fixed 24-byte little-endian layout. The address check lets a caller refuse a request before it
 * is sent.
 */
#include "lvadmin/commap/adm_request.h"

namespace lv::commap {

AdmDevRequest MakeAdmDevRequest(const _SVRCOMINFO& entry, int port_index) {
  const ComMapPort& port = entry.ports[port_index];
  AdmDevRequest request;
  request.address = AddressNumber(entry.info);
  request.port = static_cast<uint32_t>(port_index + 1);
  // COM numbers are one more than the index and wrap at 256: index 2 gives 3, and index 255 gives
  // 0 for COM256.
  request.com = (port.com_index + 1u) % 256u;
  request.mode = port.mode;
  request.fifo = port.fifo;
  request.apid = entry.info.dev_id;
  request.hwid = TypeField(entry.info);
  return request;
}

namespace {

void PutLe32(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

std::array<uint8_t, kAdmDevRequestSize> EncodeAdmDevRequest(const AdmDevRequest& request) {
  std::array<uint8_t, kAdmDevRequestSize> bytes{};
  PutLe32(&bytes[0], request.address);
  PutLe32(&bytes[4], request.port);
  PutLe32(&bytes[8], request.com);
  bytes[12] = request.mode;
  bytes[13] = request.fifo;
  PutLe32(&bytes[16], request.apid);
  PutLe32(&bytes[20], request.hwid);
  return bytes;
}

bool IsServerAddressUsable(uint32_t address) { return address != 0 && address != 0xFFFFFFFFu; }

}  // namespace lv::commap
