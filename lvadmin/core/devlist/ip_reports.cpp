#include "lvadmin/core/devlist/ip_reports.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>

namespace lv::core {
namespace {

// Report bytes 40-51: 32-bit device id, 16-bit type word, 6-byte MAC.
constexpr std::size_t kKeyOffset = 40;
constexpr std::size_t kKeySize = 12;

// Days between 1899-12-30 and 1970-01-01.
constexpr double kUnixEpochDays = 25569.0;

}  // namespace

double NowDateTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  auto offset = static_cast<double>(local.tm_gmtoff);
  return kUnixEpochDays + (static_cast<double>(now) + offset) / 86400.0;
}

AddIpReportResult IpReportList::AddIpReport(const std::uint8_t (&report)[kIpReportBytes],
                                            double now) {
  double date = std::floor(now);
  double time = now - date;
  for (std::size_t i = 0; i < reports_.size(); ++i) {
    _IPLINFO& entry = *reports_[i];
    if (std::memcmp(entry.report.data() + kKeyOffset, report + kKeyOffset, kKeySize) != 0) continue;
    ++entry.repeat_count;
    std::memcpy(entry.report.data(), report, kIpReportBytes);
    entry.previous_date = entry.last_date;
    entry.previous_time = entry.last_time;
    entry.last_date = date;
    entry.last_time = time;
    return {false, static_cast<std::int32_t>(i)};
  }
  if (reports_.size() >= kMaxIpReports) return {false, -1};
  auto entry = std::make_unique<_IPLINFO>();
  std::memcpy(entry->report.data(), report, kIpReportBytes);
  entry->previous_date = entry->last_date = date;
  entry->previous_time = entry->last_time = time;
  reports_.push_back(std::move(entry));
  return {true, static_cast<std::int32_t>(reports_.size() - 1)};
}

const _IPLINFO* IpReportList::IpReportAt(std::size_t i) const {
  return i < reports_.size() ? reports_[i].get() : nullptr;
}

}  // namespace lv::core
