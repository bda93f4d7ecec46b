/*
 * Holds the Monitor Settings dialog's two item lists, their selections and the alarm-control
 * enabling, apart from any toolkit. The caller sets is_port and the items, then calls Show, which
 * splits the mode's item table into selected and remaining entries. The move, reorder and default
 * buttons edit those lists, and Ok turns the selected list back into item ids and checks it and
 * the period. Both item tables are built once from the column texts, so switching is_port only
 * changes which one Table returns.
 */
#include "lvadmin/ui/presenters/mon_settings.h"

#include <algorithm>
#include <utility>

#include "lvadmin/core/settings/monitor_items.h"
#include "lvadmin/ui/presenters/monitor_rows.h"

namespace lv::ui {
namespace {

// One entry per table row, in the table's order, pairing the row's "Column String" text with its
// id.
template <std::size_t N>
std::vector<MonItemEntry> TableEntries(const core::MessageTexts& texts,
                                       const std::array<core::MonitorItem, N>& table) {
  std::vector<MonItemEntry> entries;
  for (const core::MonitorItem& row : table) entries.push_back({texts.GetColumnStringText(row.column), row.id});
  return entries;
}

}  // namespace

// settings_ is kept as a reference, so the settings object must outlive this logic; LoadDefault
// and StoredWaveFile read it later.
MonSettingsLogic::MonSettingsLogic(const core::MessageTexts& texts, const core::ProgramSettings& settings)
    : settings_(settings),
      server_table_(TableEntries(texts, core::kSvrMonItemTable)),
      port_table_(TableEntries(texts, core::kPortMonItemTable)) {}

const std::vector<MonItemEntry>& MonSettingsLogic::Table() const { return is_port ? port_table_ : server_table_; }

const std::vector<MonItemEntry>& MonSettingsLogic::Items(MonList list) const {
  return list == MonList::kSource ? source_ : selected_;
}

int MonSettingsLogic::Selected(MonList list) const {
  return list == MonList::kSource ? source_selected_ : selected_selected_;
}

// Any index outside the list, -1 included, clears that list's selection; unlike SelectAt it
// neither clamps nor moves the focus.
void MonSettingsLogic::Select(MonList list, int index) {
  const int size = static_cast<int>(Items(list).size());
  SelectedIndex(list) = index >= 0 && index < size ? index : -1;
}

// Example: items_ {7,3,99} against a table of ids {1,3,7} gives selected_ 7 then 3 (99 is dropped)
// and source_ holding only 1.
void MonSettingsLogic::Show() {
  const std::vector<MonItemEntry>& table = Table();
  selected_.clear();
  source_.clear();
  for (std::int32_t id : items_) {
    auto row = std::find_if(table.begin(), table.end(), [id](const MonItemEntry& e) { return e.id == id; });
    if (row != table.end()) selected_.push_back(*row);
  }
  for (const MonItemEntry& row : table) {
    if (std::find(items_.begin(), items_.end(), row.id) == items_.end()) source_.push_back(row);
  }
  source_selected_ = -1;
  selected_selected_ = -1;
}

void MonSettingsLogic::SelectAt(MonList list, int index) {
  focus_ = list;
  const int size = static_cast<int>(Items(list).size());
  if (size == 0) {
    SelectedIndex(list) = -1;
    return;
  }
  if (index < 0) index = 0;
  if (index >= size) index = size - 1;
  SelectedIndex(list) = index;
}

// The moved entry is appended to the end of the other list, and the list it left loses its
// selection.
void MonSettingsLogic::MoveSelected(MonList from) {
  const MonList to = from == MonList::kSource ? MonList::kSelected : MonList::kSource;
  std::vector<MonItemEntry>& source = List(from);
  int& selected = SelectedIndex(from);
  if (selected < 0 || selected >= static_cast<int>(source.size())) return;
  List(to).push_back(source[static_cast<std::size_t>(selected)]);
  source.erase(source.begin() + selected);
  selected = -1;
}

// Keeping the old index lets the next entry take the selection: with A,B,C and B moved, index 1
// now selects C; with C moved, the index clamps to B. With nothing selected nothing moves, and -1
// selects the first entry.
void MonSettingsLogic::Include() {
  const int first = source_selected_;
  MoveSelected(MonList::kSource);
  SelectAt(MonList::kSource, first);
}

void MonSettingsLogic::Exclude() {
  const int first = selected_selected_;
  MoveSelected(MonList::kSelected);
  SelectAt(MonList::kSelected, first);
}

// Entries keep the source list's order at the end of the selected list; SelectAt on the now empty
// source leaves no selection but gives it the focus.
void MonSettingsLogic::IncludeAll() {
  selected_.insert(selected_.end(), source_.begin(), source_.end());
  source_.clear();
  SelectAt(MonList::kSource, 0);
}

void MonSettingsLogic::ExcludeAll() {
  source_.insert(source_.end(), selected_.begin(), selected_.end());
  selected_.clear();
  SelectAt(MonList::kSelected, 0);
}

// Does nothing for the first entry or when nothing is selected; the selection follows the moved
// entry.
void MonSettingsLogic::Up() {
  const int i = selected_selected_;
  if (i <= 0 || i >= static_cast<int>(selected_.size())) return;
  std::swap(selected_[static_cast<std::size_t>(i)], selected_[static_cast<std::size_t>(i - 1)]);
  SelectAt(MonList::kSelected, i - 1);
}

void MonSettingsLogic::Down() {
  const int i = selected_selected_;
  if (i < 0 || i + 1 >= static_cast<int>(selected_.size())) return;
  std::swap(selected_[static_cast<std::size_t>(i)], selected_[static_cast<std::size_t>(i + 1)]);
  SelectAt(MonList::kSelected, i + 1);
}

// SetItems replaces items_, so every list edit made since the last Show is dropped.
void MonSettingsLogic::LoadDefault() {
  // The settings hold the defaults once they are loaded; the tables' own
  // lists before that.
  const std::vector<std::int32_t>& loaded = is_port ? settings_.PortMonDefaultItems : settings_.SvrMonDefaultItems;
  const std::vector<std::int32_t>& built_in = is_port ? core::kPortMonDefaultItems : core::kSvrMonDefaultItems;
  SetItems(loaded.empty() ? built_in : loaded);
  Show();
}

// Both flags follow the box, so clearing it disables the wave-file controls even while the music
// box stays ticked.
void MonSettingsLogic::BoxChanged(bool box_checked) {
  music_enabled_ = box_checked;
  wave_file_enabled_ = box_checked;
}

void MonSettingsLogic::MusicClicked(bool music_checked) { wave_file_enabled_ = music_checked; }

// A confirmed path replaces the edit's text and is also kept as WaveName; a cancel returns the
// edit's text unchanged.
std::string MonSettingsLogic::Browsed(const std::optional<std::string>& chosen, const std::string& edit_text) {
  if (!chosen) return edit_text;
  wave_name_ = *chosen;
  return wave_name_;
}

// items_ is rewritten before any check, so a failing check still leaves it holding the selected
// list's ids (none for kNoItems).
MonSettingsLogic::OkCheck MonSettingsLogic::Ok(std::optional<std::string_view> period_text) {
  items_.clear();
  for (const MonItemEntry& entry : selected_) items_.push_back(entry.id);
  if (selected_.empty()) return OkCheck::kNoItems;
  if (!period_text) return OkCheck::kOk;
  // Text that is not a number counts as 0, so it fails just like "0" or "100"; "5" passes.
  const std::int32_t period = DecimalNumber(*period_text).value_or(0);
  if (period < kLowestMonitorPeriod || period > kHighestMonitorPeriod) return OkCheck::kBadPeriod;
  return OkCheck::kOk;
}

}  // namespace lv::ui
