// Fuzz target: the IP-location report parser over any datagram up to the
// receive buffer's size; the record must stay within its 64 bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lvapi/transfer/location_report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lvapi::location;
  if (size > kMaxDatagram) return 0;
  // An exactly sized copy, so that ASan sees any read beyond the datagram.
  std::vector<std::uint8_t> datagram(data, data + size);
  std::vector<std::uint8_t> record(kRecordSize);
  ParseReport(datagram.data(), datagram.size(), record.data());
  return 0;
}
