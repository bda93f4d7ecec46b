// IP-location reports received, one entry per reporting device.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace lv::core {

inline constexpr std::size_t kIpReportBytes = 64;
// Entries kept at most: reports from further devices are dropped, so a
// flood of made-up reports cannot grow the list without end. Entries are
// never removed one by one, so a position stays valid until the list is
// cleared.
inline constexpr std::size_t kMaxIpReports = 4096;

// Date-time values count days since 1899-12-30, the fraction being the time
// of day.
struct _IPLINFO {
  std::array<std::uint8_t, kIpReportBytes> report{};
  double previous_date = 0, previous_time = 0;
  double last_date = 0, last_time = 0;
  std::int32_t repeat_count = 0;
};

struct AddIpReportResult {
  bool made_new;
  std::int32_t pos;  // -1: a new device while the list is full, dropped
  bool Dropped() const { return pos < 0; }
};

// Now in local time as a date-time value.
double NowDateTime();

class IpReportList {
 public:
  // Reports with equal bytes 40-51 (device id, type word, MAC) are one
  // entry. A report of a new device while kMaxIpReports entries are held
  // is dropped.
  AddIpReportResult AddIpReport(const std::uint8_t (&report)[kIpReportBytes], double now);
  AddIpReportResult AddIpReport(const std::uint8_t (&report)[kIpReportBytes]) {
    return AddIpReport(report, NowDateTime());
  }
  const _IPLINFO* IpReportAt(std::size_t i) const;
  std::size_t Count() const { return reports_.size(); }
  void ClearIpReports() { reports_.clear(); }

 private:
  std::vector<std::unique_ptr<_IPLINFO>> reports_;
};

}  // namespace lv::core
