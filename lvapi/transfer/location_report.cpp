#include "lvapi/transfer/location_report.h"

#include <algorithm>
#include <cstring>

namespace lvapi::location {

namespace {

constexpr std::size_t kNameSize = 40;

struct Field {
  std::uint8_t type;
  std::size_t offset;
  std::size_t size;
};

// Where the fixed-size items go in the record.
constexpr Field kFixedFields[] = {
    {9, 40, 4},  // device id
    {2, 44, 2},  // type word
    {3, 46, 6},  // MAC
    {4, 52, 4},
    {5, 56, 4},  // IP address, network order
    {6, 60, 2},
};

void Apply(std::uint8_t type, const std::uint8_t* value, std::size_t length, std::uint8_t* record) {
  if (type == 1) {
    // A shorter name must not leave the tail of an older one behind.
    std::memset(record, 0, kNameSize);
    std::memcpy(record, value, std::min(length, kNameSize));
    return;
  }
  for (const Field& field : kFixedFields) {
    if (field.type != type) continue;
    // A value too short for its field would bring in the bytes after it.
    if (length >= field.size) std::memcpy(record + field.offset, value, field.size);
    return;
  }
}

}  // namespace

ReportParse ParseReport(const std::uint8_t* datagram, std::size_t size, std::uint8_t* record) {
  if (size < 4 || std::memcmp(datagram, "TESK", 4) != 0) return ReportParse::kNotAReport;
  std::size_t at = 4;
  while (at + 2 <= size) {
    const std::uint8_t type = datagram[at];
    const std::size_t length = datagram[at + 1];
    const std::size_t end = at + 2 + length;
    if (end > size) break;  // a value beyond the received bytes is not applied
    Apply(type, datagram + at + 2, length, record);
    at = end;
  }
  return ReportParse::kOk;
}

}  // namespace lvapi::location
