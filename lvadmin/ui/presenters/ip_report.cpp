/*
 * Wraps the library's IP-location listener and turns the reports it receives into view rows.
 * IpReportController holds the socket between Go and Stop. Read drains waiting datagrams, within
 * per-read bounds, into the shared report list and records each changed position in unshown_. Tick
 * and TakeUpdates then hand those positions to the view once per tick. IpReportCells and
 * CompareIpReports read their fields straight from each entry's 64-byte record.
 */
#include "lvadmin/ui/presenters/ip_report.h"

#include <arpa/inet.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "lvadmin/core/devices/model_table.h"
#include "lvadmin/core/shared/address_text.h"
#include "lvapi/lvapi.h"

namespace lv::ui {
namespace {

// Fields of the 64-byte IP-location record.
constexpr std::size_t kDeviceIdAt = 40;
constexpr std::size_t kTypeWordAt = 44;
constexpr std::size_t kMacAt = 46;
constexpr std::size_t kAddressAt = 56;

// memcpy reads an unaligned field without aliasing trouble; the value keeps the record's byte
// order.
template <typename T>
T Field(const core::_IPLINFO& entry, std::size_t at) {
  T value;
  std::memcpy(&value, entry.report.data() + at, sizeof value);
  return value;
}

int Sign(long long v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
int Sign(double v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

std::string ModelText(const core::_IPLINFO& entry) {
  return core::ModelName(Field<std::uint32_t>(entry, kDeviceIdAt), Field<std::uint16_t>(entry, kTypeWordAt));
}

std::string MacTextOf(const core::_IPLINFO& entry) { return core::MacText(entry.report.data() + kMacAt); }

}  // namespace

std::int32_t LibraryIpLocation::Start(std::int32_t* socket, std::uint32_t local_addr, std::int32_t port,
                                      std::string* reason) {
  // errno is cleared first, so a nonzero value afterwards comes from this call; otherwise the
  // reason names the numeric result.
  errno = 0;
  const std::int32_t result = dsc_IPLocationStart(socket, local_addr, port);
  const int error = errno;
  if (result != 1 && reason != nullptr) {
    *reason = error != 0 ? std::strerror(error) : "result " + std::to_string(result);
  }
  return result;
}

std::int32_t LibraryIpLocation::Poll(std::int32_t socket, std::uint8_t (&record)[core::kIpReportBytes]) {
  return dsc_IPLocationPoll(socket, record);
}

bool LibraryIpLocation::Waiting(std::int32_t socket) {
  // A zero timeout makes the check return at once, without blocking.
  pollfd p{socket, POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}

std::int32_t LibraryIpLocation::End(std::int32_t socket) { return dsc_IPLocationEnd(socket); }

std::optional<std::int32_t> ParseReportPort(std::string_view text) {
  // Five digits at most keeps the value below 100000 before the range check; "0", "65536" and "+1"
  // are all rejected.
  if (text.empty() || text.size() > 5) return std::nullopt;
  std::int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return std::nullopt;
  return value;
}

std::string PlainTimeOfDayText(double day_fraction) {
  // Example: 0.5 gives 43200 s, "12:00:00"; 0.999999 rounds to 86400 and is clamped to "23:59:59",
  // and a negative fraction gives "00:00:00".
  const auto seconds = static_cast<int>(std::clamp(std::llround(day_fraction * 86400.0), 0LL, 86399LL));
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

std::array<std::string, 7> IpReportCells(const core::_IPLINFO& entry, std::size_t pos,
                                         const TimeOfDayText& time_text) {
  // Count shows repeat_count + 1, so an entry with repeat_count 0 shows 1.
  return {std::to_string(pos + 1),
          ModelText(entry),
          MacTextOf(entry),
          core::IpText(Field<std::uint32_t>(entry, kAddressAt), true),
          std::to_string(static_cast<long long>(entry.repeat_count) + 1),
          time_text(entry.previous_time),
          time_text(entry.last_time)};
}

int CompareIpReports(const core::_IPLINFO& a, std::size_t pos_a, const core::_IPLINFO& b,
                     std::size_t pos_b, int column) {
  int r = 0;
  switch (column) {
    case 1: r = Sign(static_cast<long long>(std::strcoll(ModelText(a).c_str(), ModelText(b).c_str()))); break;
    case 2: r = Sign(static_cast<long long>(std::strcoll(MacTextOf(a).c_str(), MacTextOf(b).c_str()))); break;
    case 3:
      r = Sign(static_cast<long long>(ntohl(Field<std::uint32_t>(a, kAddressAt))) -
               static_cast<long long>(ntohl(Field<std::uint32_t>(b, kAddressAt))));
      break;
    case 4: r = Sign(static_cast<long long>(a.repeat_count) - b.repeat_count); break;
    case 5: r = Sign(a.previous_time - b.previous_time); break;
    case 6: r = Sign(a.last_time - b.last_time); break;
    default: break;  // column 0 and any other: by position
  }
  // Equal keys fall back to position, so distinct entries never compare equal.
  return r != 0 ? r : Sign(static_cast<long long>(pos_a) - static_cast<long long>(pos_b));
}

IpReportController::IpReportController(core::IpReportList& reports, IpLocationApi& api,
                                       core::TDsMessage& log)
    : reports_(reports), api_(api), log_(log) {}

// Ending the listener here releases the socket when the controller goes away.
IpReportController::~IpReportController() { Stop(); }

IpReportController::GoResult IpReportController::Go(std::int32_t port) {
  // Go while already running keeps the current socket and port, even when a different port is
  // asked for.
  if (Running()) return {true, {}};
  std::int32_t socket = -1;
  std::string reason;
  const std::int32_t result = api_.Start(&socket, 0, port, &reason);
  // A negative socket counts as a failure even when the result is 1.
  if (result != 1 || socket < 0) {
    if (reason.empty()) reason = "result " + std::to_string(result);
    return {false, "The IP Address Report cannot listen on UDP port " + std::to_string(port) + ": " +
                       reason + "."};
  }
  socket_ = socket;
  port_ = port;
  return {true, {}};
}

void IpReportController::Stop() {
  if (!Running()) return;
  api_.End(socket_);
  socket_ = -1;
}

void IpReportController::Read() {
  if (!Running()) return;
  int reports = 0;
  // The loop stops at 1024 datagrams, at 256 reports, or when nothing is waiting, whichever comes
  // first.
  for (int read = 0; read < kMaxDatagramsPerRead && reports < kMaxReportsPerRead && api_.Waiting(socket_);
       ++read) {
    std::uint8_t record[core::kIpReportBytes] = {};
    const std::int32_t result = api_.Poll(socket_, record);
    // A non-report still counts against the datagram bound, but not against the report bound.
    if (result == -1) continue;  // no report: skipped
    if (result != 1) break;      // the socket's trouble: the next read tries again
    ++reports;
    AddReport(record);
  }
}

std::vector<IpReportUpdate> IpReportController::Tick() {
  Read();
  return TakeUpdates();
}

std::vector<IpReportUpdate> IpReportController::TakeUpdates() {
  std::vector<IpReportUpdate> updates;
  updates.reserve(unshown_.size());
  // The map iterates by key, which yields position order.
  for (const auto& [pos, made_new] : unshown_) updates.push_back({pos, made_new});
  unshown_.clear();
  return updates;
}

void IpReportController::AddReport(const std::uint8_t (&record)[core::kIpReportBytes]) {
  const core::AddIpReportResult added = reports_.AddIpReport(record);
  // operator[] starts at false, and |= keeps made_new true if any report since the last tick
  // created the entry.
  unshown_[added.pos] |= added.made_new;
  // The full-list notice is logged once, until Clear resets full_logged_.
  if (added.replaced && !full_logged_) {
    log_.AddText("IP Address Report: " + std::to_string(core::kMaxIpReports) +
                 " devices are listed; each further device takes the place of the one silent the longest.");
    full_logged_ = true;
  }
}

void IpReportController::Clear() {
  reports_.ClearIpReports();
  unshown_.clear();
  // Resetting the flag lets the full-list notice be logged again after the next overflow.
  full_logged_ = false;
}

}  // namespace lv::ui
