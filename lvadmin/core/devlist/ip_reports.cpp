/*
 * Keeps one entry per reporting device, keyed by report bytes 40-51 and capped at kMaxIpReports.
 * AddIpReport looks the key up in positions_. A known entry gets the new bytes, shifted time
 * stamps and one more repeat. A new device gets an appended entry or, when the list is full, the
 * head position of the last-report order. That order is a doubly linked list over positions, kept
 * in earlier_ and later_ by Unlink and LinkAsLatest.
 */
#include "lvadmin/core/devlist/ip_reports.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <string_view>

namespace lv::core {
namespace {

// Report bytes 40-51: 32-bit device id, 16-bit type word, 6-byte MAC.
constexpr std::size_t kKeyOffset = 40;

// Days between 1899-12-30 and 1970-01-01.
constexpr double kUnixEpochDays = 25569.0;

}  // namespace

// The local UTC offset in seconds is added before dividing by 86400: now 0 with an offset of 3600
// gives 25569 + 3600/86400 = 25569.0417, one o'clock on the epoch day.
double NowDateTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  auto offset = static_cast<double>(local.tm_gmtoff);
  return kUnixEpochDays + (static_cast<double>(now) + offset) / 86400.0;
}

// Hashes the 12 key bytes as raw text, so zero bytes count like any other.
std::size_t IpReportList::KeyHash::operator()(const Key& key) const {
  return std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(key.data()), key.size()));
}

IpReportList::Key IpReportList::KeyOf(const std::uint8_t* report) {
  Key key;
  std::memcpy(key.data(), report + kKeyOffset, key.size());
  return key;
}

AddIpReportResult IpReportList::AddIpReport(const std::uint8_t (&report)[kIpReportBytes],
                                            double now) {
  // Splits the value: 45000.75 becomes date 45000 and time 0.75.
  const double date = std::floor(now);
  const double time = now - date;
  const Key key = KeyOf(report);
  if (const auto known = positions_.find(key); known != positions_.end()) {
    const std::int32_t pos = known->second;
    _IPLINFO& entry = *reports_[static_cast<std::size_t>(pos)];
    ++entry.repeat_count;
    std::memcpy(entry.report.data(), report, kIpReportBytes);
    // The old last stamps must move to previous before they are overwritten.
    entry.previous_date = entry.last_date;
    entry.previous_time = entry.last_time;
    entry.last_date = date;
    entry.last_time = time;
    // Unlinked first because LinkAsLatest expects pos to be off the list; moving it to the tail
    // keeps the head silent the longest.
    Unlink(pos);
    LinkAsLatest(pos);
    return {false, pos, false};
  }
  std::int32_t pos;
  const bool replaced = reports_.size() >= kMaxIpReports;
  if (replaced) {
    // The head's old key is erased before the entry is zeroed, since KeyOf reads the bytes it
    // still holds.
    pos = silent_longest_;
    Unlink(pos);
    positions_.erase(KeyOf(reports_[static_cast<std::size_t>(pos)]->report.data()));
    *reports_[static_cast<std::size_t>(pos)] = _IPLINFO{};
  } else {
    pos = static_cast<std::int32_t>(reports_.size());
    reports_.push_back(std::make_unique<_IPLINFO>());
    earlier_.push_back(-1);
    later_.push_back(-1);
  }
  _IPLINFO& entry = *reports_[static_cast<std::size_t>(pos)];
  std::memcpy(entry.report.data(), report, kIpReportBytes);
  // A new entry's previous stamps equal its last ones, and its repeat count stays 0.
  entry.previous_date = entry.last_date = date;
  entry.previous_time = entry.last_time = time;
  positions_.emplace(key, pos);
  LinkAsLatest(pos);
  return {true, pos, replaced};
}

// A neighbour of -1 means pos was the head or the tail, so silent_longest_ or latest_ is moved
// instead of a link.
void IpReportList::Unlink(std::int32_t pos) {
  const auto at = static_cast<std::size_t>(pos);
  const std::int32_t before = earlier_[at], after = later_[at];
  (before >= 0 ? later_[static_cast<std::size_t>(before)] : silent_longest_) = after;
  (after >= 0 ? earlier_[static_cast<std::size_t>(after)] : latest_) = before;
  earlier_[at] = later_[at] = -1;
}

// On an empty list pos also becomes the head, because latest_ is -1.
void IpReportList::LinkAsLatest(std::int32_t pos) {
  const auto at = static_cast<std::size_t>(pos);
  earlier_[at] = latest_;
  later_[at] = -1;
  (latest_ >= 0 ? later_[static_cast<std::size_t>(latest_)] : silent_longest_) = pos;
  latest_ = pos;
}

void IpReportList::ClearIpReports() {
  reports_.clear();
  positions_.clear();
  earlier_.clear();
  later_.clear();
  silent_longest_ = latest_ = -1;
}

// Null past the end; entries are reused in place, so the pointer holds until ClearIpReports.
const _IPLINFO* IpReportList::IpReportAt(std::size_t i) const {
  return i < reports_.size() ? reports_[i].get() : nullptr;
}

}  // namespace lv::core
