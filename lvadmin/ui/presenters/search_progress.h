// The logic of the search window: starts a search, lists the devices as
// they are found with a count-down that restarts at every new device, and
// ends when the search has finished. A search that stopped at the most
// results one search keeps says so at its end. Otherwise a broadcast search
// that ends without an answer from devices the program knows (the device
// view's) names them at its end, restarting ones marked so.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lvadmin/core/texts/message_texts.h"
#include "lvapi/lvapi.h"

namespace lv::ui {

inline constexpr int kMsgSearchStatus = 601;  // "Found %d Lorvane(s), remain timeout = %d sec"
inline constexpr int kMsgSearchLimitNote = 603;  // "Search limit reached: ... at most %d Lorvane(s), ..."
inline constexpr std::int32_t kSearchCountDownSeconds = 5;

// A device of the device view, as the search window compares its results
// with them.
struct KnownDevice {
  _DS_INFO info{};
  bool restarting = false;  // it saved its settings and restarts now
};

// What the search window reads from the device list.
class SearchSource {
 public:
  virtual ~SearchSource() = default;
  virtual void StartSearch(std::uint32_t target) = 0;
  virtual void StopSearch() = 0;
  virtual bool SearchFinished() = 0;
  virtual std::size_t FoundCount() const = 0;
  virtual _DS_INFO FoundDsInfo(std::size_t i) const = 0;
  virtual std::vector<KnownDevice> KnownDevices() const { return {}; }
};

// One row of a device list: "No", "Model", "MAC Address", "IP Address".
struct FoundRow {
  std::string number;
  std::string model;
  std::string mac;
  std::string ip;
  bool operator==(const FoundRow&) const = default;
};
FoundRow MakeFoundRow(std::size_t index, const _DS_INFO& info);

struct SearchTick {
  std::string status;            // message 601, formatted
  std::vector<FoundRow> new_rows;  // results not listed before
  bool finished = false;         // the window closes itself, unless known devices are missing
  // At the end of a broadcast search, the known devices that did not
  // answer ("No" empty, " (restarting)" after the address of a restarting
  // one), and the line that says so; the window then waits for its button.
  std::vector<FoundRow> missing;
  std::string missing_note;
  // At the end of a search that stopped at its limit: the line that says
  // so (no device is then named missing: it may have answered beyond the
  // limit). The window then waits for its button too.
  std::string limit_note;
};

class SearchProgress {
 public:
  using TickClock = std::function<std::uint32_t()>;  // milliseconds
  SearchProgress(SearchSource& source, const core::MessageTexts& texts, TickClock clock);

  // The window is shown.
  void Start(std::uint32_t target);
  SearchTick Tick();
  // Stop (also the close box): the search is told to stop.
  void Stop() { source_.StopSearch(); }

 private:
  void NameMissing(SearchTick& tick) const;

  SearchSource& source_;
  const core::MessageTexts& texts_;
  std::uint32_t target_ = 0;
  std::vector<KnownDevice> known_;  // the device view's devices at the start
  TickClock clock_;
  std::size_t shown_ = 0;
  std::uint32_t last_change_ = 0;
  std::int32_t count_down_ = kSearchCountDownSeconds;
};

}  // namespace lv::ui
