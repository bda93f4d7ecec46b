// IP-location reports received, one entry per reporting device.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace lv::core {

inline constexpr std::size_t kIpReportBytes = 64;
// Entries kept at most, so that a flood of made-up reports cannot grow the
// list without end. When the list is full, a device not listed takes the
// place (the position) of the entry silent the longest; entries are never
// removed one by one, so a position stays valid until the list is cleared.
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
  bool made_new;     // the device was not listed: its entry starts anew
  std::int32_t pos;  // the entry's position
  bool replaced;     // the entry took the place of the one silent the longest
};

// Now in local time as a date-time value.
double NowDateTime();

class IpReportList {
 public:
  // Reports with equal bytes 40-51 (device id, type word, MAC) are one
  // entry. Finding the entry and the one silent the longest take constant
  // time, so a full list costs a flood no more than an empty one.
  AddIpReportResult AddIpReport(const std::uint8_t (&report)[kIpReportBytes], double now);
  AddIpReportResult AddIpReport(const std::uint8_t (&report)[kIpReportBytes]) {
    return AddIpReport(report, NowDateTime());
  }
  const _IPLINFO* IpReportAt(std::size_t i) const;
  std::size_t Count() const { return reports_.size(); }
  void ClearIpReports();

 private:
  // Report bytes 40-51.
  using Key = std::array<std::uint8_t, 12>;
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };
  static Key KeyOf(const std::uint8_t* report);
  // The order of the entries' last reports, as a list linked by position:
  // the head is silent the longest, the tail reported last.
  void Unlink(std::int32_t pos);
  void LinkAsLatest(std::int32_t pos);

  std::vector<std::unique_ptr<_IPLINFO>> reports_;
  std::unordered_map<Key, std::int32_t, KeyHash> positions_;
  std::vector<std::int32_t> earlier_, later_;  // by position; -1 at the ends
  std::int32_t silent_longest_ = -1, latest_ = -1;
};

}  // namespace lv::core
