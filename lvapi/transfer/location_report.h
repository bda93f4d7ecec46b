// The IP-location report: "TESK" and type-length-value items, parsed into
// the caller's 64-byte record. Pure parsing, no I/O (fuzzed on its own).
#pragma once

#include <cstddef>
#include <cstdint>

namespace lvapi::location {

inline constexpr std::size_t kRecordSize = 64;
inline constexpr std::size_t kMaxDatagram = 128;

enum class ReportParse { kOk, kNotAReport };

// Writes the fields of the items present into `record` (64 bytes); the
// others keep what they held. Fewer than 4 bytes, or another magic, is not
// a report and leaves the record untouched.
ReportParse ParseReport(const std::uint8_t* datagram, std::size_t size, std::uint8_t* record);

}  // namespace lvapi::location
