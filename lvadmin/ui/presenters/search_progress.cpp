/*
 * Drives the search window tick by tick. Start takes the known devices and starts the search. Each
 * Tick reports the count and the rows found since the last tick. The tick that sees the search
 * finished also adds either the limit note or, for a broadcast search, the known devices that did
 * not answer. Start must come before Tick, since it resets the shown count and the count-down
 * base.
 */
#include "lvadmin/ui/presenters/search_progress.h"

#include "lvadmin/core/devices/device_identity.h"
#include "lvadmin/core/devices/model_table.h"
#include "lvadmin/core/devlist/ds_list.h"
#include "lvadmin/core/shared/address_text.h"
#include "lvadmin/core/texts/safe_format.h"

namespace lv::ui {

FoundRow MakeFoundRow(std::size_t index, const _DS_INFO& info) {
  return FoundRow{std::to_string(index + 1), core::ModelName(info.dev_id, info.dev_type),
                  core::MacText(info.mac), core::IpText(info.reach_ip, false)};
}

SearchProgress::SearchProgress(SearchSource& source, const core::MessageTexts& texts,
                               TickClock clock)
    : source_(source), texts_(texts), clock_(std::move(clock)) {}

void SearchProgress::Start(std::uint32_t target) {
  shown_ = 0;
  target_ = target;
  // Taken before the search starts: a search rebuilds the list as it goes.
  known_ = target == core::kBroadcastTarget ? source_.KnownDevices() : std::vector<KnownDevice>{};
  source_.StartSearch(target);
  last_change_ = clock_();
  count_down_ = kSearchCountDownSeconds;
}

SearchTick SearchProgress::Tick() {
  SearchTick tick;
  const std::uint32_t now = clock_();
  // Asked first: once the search has finished, the count is final and
  // every result gets its row in this last tick.
  tick.finished = source_.SearchFinished();
  const std::size_t found = source_.FoundCount();
  // Unsigned subtraction keeps the elapsed time right across a wrap of the millisecond clock. The
  // status shows the count-down minus the whole seconds since the last new result: after 2.4 s
  // that is 5 - 2 = 3.
  const auto elapsed_s = static_cast<std::int32_t>((now - last_change_) / 1000);
  tick.status = core::FormatNumbers(texts_.GetDialogMessageText(kMsgSearchStatus),
                                    {static_cast<long long>(found),
                                     static_cast<long long>(count_down_ - elapsed_s)});
  // A new result restarts the count-down and appends rows only for indices shown_..found-1, so
  // each result is listed once.
  if (found != shown_) {
    last_change_ = now;
    count_down_ = kSearchCountDownSeconds;
    for (std::size_t i = shown_; i < found; ++i) {
      tick.new_rows.push_back(MakeFoundRow(i, source_.FoundDsInfo(i)));
    }
  }
  shown_ = found;
  if (!tick.finished) return tick;
  if (found >= core::kMaxSearchResults) {
    tick.limit_note = core::FormatNumbers(texts_.GetDialogMessageText(kMsgSearchLimitNote),
                                          {static_cast<long long>(core::kMaxSearchResults)});
  } else if (target_ == core::kBroadcastTarget) {
    NameMissing(tick);
  }
  return tick;
}

void SearchProgress::NameMissing(SearchTick& tick) const {
  const std::size_t found = source_.FoundCount();
  std::vector<_DS_INFO> answered;
  for (std::size_t i = 0; i < found; ++i) answered.push_back(source_.FoundDsInfo(i));
  for (const KnownDevice& known : known_) {
    bool seen = false;
    // A known device counts as answered if any result is the same device by IsSameDevice; the rest
    // get a row without a number.
    for (const _DS_INFO& info : answered) seen = seen || core::IsSameDevice(info, known.info);
    if (seen) continue;
    FoundRow row = MakeFoundRow(0, known.info);
    row.number.clear();
    if (known.restarting) row.ip += " (restarting)";
    tick.missing.push_back(std::move(row));
  }
  if (tick.missing.empty()) return;
  tick.missing_note = std::to_string(tick.missing.size()) +
                      " known Lorvane(s) did not answer (in grey); a restarting one answers after its restart.";
}

}  // namespace lv::ui
