// The IP Address Report's logic: the listener for the devices'
// IP-location reports, its reads (on the timer's tick, and between ticks
// when its socket is readable), the row texts, the compare handler and the
// port of the settings dialog.
//
// Everything runs on the GUI thread; the listener's poll never blocks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lvadmin/core/devlist/ip_reports.h"
#include "lvadmin/core/logs/ds_message.h"
#include "lvadmin/ui/presenters/message_numbers.h"

namespace lv::ui {

// What one read (a wake on the listener's socket, or a tick) takes at most,
// so that a flood cannot hold the window: reports, and datagrams of any
// kind. A read takes far more datagrams than the socket's buffer holds, so
// junk among the reports never keeps a report waiting beyond the next read.
inline constexpr int kMaxReportsPerRead = 256;
inline constexpr int kMaxDatagramsPerRead = 1024;

// The library's IP-location listener (dsc_IPLocationStart, -Poll, -End);
// tests supply their own.
class IpLocationApi {
 public:
  virtual ~IpLocationApi() = default;
  // 1 with the socket written; otherwise the library's result, and
  // `reason` says why when it can.
  virtual std::int32_t Start(std::int32_t* socket, std::uint32_t local_addr, std::int32_t port,
                             std::string* reason) = 0;
  // Reads one datagram: 1 for a report (the record filled), -1 for one
  // that is no report or none waiting, other values for the socket's
  // trouble.
  virtual std::int32_t Poll(std::int32_t socket, std::uint8_t (&record)[core::kIpReportBytes]) = 0;
  // True while a datagram waits on the socket (a report or not).
  virtual bool Waiting(std::int32_t socket) = 0;
  virtual std::int32_t End(std::int32_t socket) = 0;
  // The descriptor whose readability wakes a read between ticks, or -1:
  // then only the ticks read (a stand-in without a real socket).
  virtual int WakeDescriptor(std::int32_t /*socket*/) const { return -1; }
};

class LibraryIpLocation : public IpLocationApi {
 public:
  std::int32_t Start(std::int32_t* socket, std::uint32_t local_addr, std::int32_t port,
                     std::string* reason) override;
  std::int32_t Poll(std::int32_t socket, std::uint8_t (&record)[core::kIpReportBytes]) override;
  bool Waiting(std::int32_t socket) override;
  std::int32_t End(std::int32_t socket) override;
  int WakeDescriptor(std::int32_t socket) const override { return socket; }
};

// The port typed in the settings dialog: decimal digits only, 1..65535.
std::optional<std::int32_t> ParseReportPort(std::string_view text);

// The time of day of a date-time value's fraction as the view shows it.
using TimeOfDayText = std::function<std::string(double day_fraction)>;
// "HH:MM:SS".
std::string PlainTimeOfDayText(double day_fraction);

// The caption and six cells of an entry's row: No, Model, MAC Address,
// IP Address, Count, Previous Time, Last Time.
std::array<std::string, 7> IpReportCells(const core::_IPLINFO& entry, std::size_t pos,
                                         const TimeOfDayText& time_text);

// The three-way compare of two entries (at their positions) for a column,
// before the sort direction. Entries whose keys are equal are ordered by
// position, so the result is 0 only for an entry with itself.
int CompareIpReports(const core::_IPLINFO& a, std::size_t pos_a, const core::_IPLINFO& b,
                     std::size_t pos_b, int column);

// One entry to show: a new row or a row to rewrite.
struct IpReportUpdate {
  std::int32_t pos;
  bool made_new;
};

class IpReportController {
 public:
  IpReportController(core::IpReportList& reports, IpLocationApi& api, core::TDsMessage& log);
  ~IpReportController();  // the listener ends with the controller
  IpReportController(const IpReportController&) = delete;
  IpReportController& operator=(const IpReportController&) = delete;

  struct GoResult {
    bool started = false;
    std::string error;  // the text for the user when the start failed
  };
  // Listens on every local address at port. A failed start leaves the
  // report stopped and says why.
  GoResult Go(std::int32_t port);
  void Stop();
  bool Running() const { return socket_ >= 0; }
  std::int32_t Port() const { return port_; }
  // What wakes Read between ticks while running (-1: nothing does).
  int WakeDescriptor() const { return Running() ? api_.WakeDescriptor(socket_) : -1; }

  // Reads the datagrams waiting, within the bounds above: the reports
  // among them go into the report list at once, the rest are skipped.
  // Reading stops when nothing waits or the socket is in trouble. The
  // entries changed wait to be shown by the next tick, so that a flood
  // costs the view no more than one update per tick.
  void Read();
  // One tick: a read, then every entry changed since the last tick, each
  // once, in position order.
  std::vector<IpReportUpdate> Tick();
  // The entries changed since the last tick, without reading.
  std::vector<IpReportUpdate> TakeUpdates();
  // The report list emptied, and with it what waited to be shown.
  void Clear();

 private:
  void AddReport(const std::uint8_t (&record)[core::kIpReportBytes]);

  core::IpReportList& reports_;
  IpLocationApi& api_;
  core::TDsMessage& log_;
  std::int32_t socket_ = -1;
  std::int32_t port_ = 0;
  bool full_logged_ = false;
  // Entries changed since the last tick, by position: whether the entry
  // was made new (its row may not exist yet). At most one per entry.
  std::map<std::int32_t, bool> unshown_;
};

}  // namespace lv::ui
