// The Monitor Settings dialog (Tm_mon_form): which items a monitor view
// shows as columns and in which order, its period and save flag, and the
// alarm options both monitors share. One dialog serves both monitors; its
// mode (is_port) chooses the item table and the help topic.
//
// MonSettingsLogic below is the dialog's toolkit-free logic; the Qt form
// (forms/mon_form.h) mirrors its two lists and button states. Each list
// item carries its item id, so OK takes the ids of the selected items,
// also when a message file gives two items the same text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lvadmin/core/settings/program_settings.h"
#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/presenters/message_numbers.h"

namespace lv::ui {

inline constexpr int kContextServerMonitorSettings = 2002;
inline constexpr int kContextPortMonitorSettings = 2003;
inline constexpr std::int32_t kLowestMonitorPeriod = 1;
inline constexpr std::int32_t kHighestMonitorPeriod = 99;

struct MonItemEntry {
  std::string text;  // the item's "Column String" text
  std::int32_t id;
  bool operator==(const MonItemEntry&) const = default;
};

enum class MonList { kSource, kSelected };  // SrcList "De-selected Items", DstList "Selected Items"

class MonSettingsLogic {
 public:
  // settings: the default item lists and the stored wave file.
  MonSettingsLogic(const core::MessageTexts& texts, const core::ProgramSettings& settings);

  // m_isport: the Port Monitor's table and help topic (true after
  // construction; callers always set it).
  bool is_port = true;

  void SetItems(std::vector<std::int32_t> items) { items_ = std::move(items); }
  std::vector<std::int32_t> GetItems() const { return items_; }

  // FormShow: both lists filled from the items (selected items in their
  // order, ids the table does not hold left out; the other rows in table
  // order), no item selected. The caller then sets the alarm controls'
  // enabling and the wave file edit (StoredWaveFile).
  void Show();
  int HelpContext() const { return is_port ? kContextPortMonitorSettings : kContextServerMonitorSettings; }
  const std::string& StoredWaveFile() const { return settings_.MonMusicFile; }

  const std::vector<MonItemEntry>& Items(MonList list) const;
  // The selected item's index, or -1.
  int Selected(MonList list) const;
  void Select(MonList list, int index);
  // The list that was acted on last (it takes the focus).
  MonList Focus() const { return focus_; }

  // ">" and ">>" while SrcList holds an item, "<" and "<<" while DstList
  // does; up and down stay enabled.
  bool IncludeEnabled() const { return !source_.empty(); }
  bool ExcludeEnabled() const { return !selected_.empty(); }

  void Include();     // ">", a double click in SrcList
  void Exclude();     // "<", a double click in DstList
  void IncludeAll();  // ">>"
  void ExcludeAll();  // "<<"
  void Up();
  void Down();
  // "Load Default": the default items of the mode, then Show again.
  void LoadDefault();

  // The alarm controls: m_music, m_sndfile, m_file_sel and m_tryplay
  // follow m_box (at show and at its clicks); a click on m_music sets only
  // the three wave-file controls.
  void BoxChanged(bool box_checked);
  void MusicClicked(bool music_checked);
  bool MusicEnabled() const { return music_enabled_; }
  bool WaveFileEnabled() const { return wave_file_enabled_; }

  // "Browse": the wave file edit's text after the file dialog closed with
  // `chosen` (nothing: cancelled). A confirmed path is remembered for the
  // next Browse (WaveName); a cancelled one leaves the edit as it was.
  std::string Browsed(const std::optional<std::string>& chosen, const std::string& edit_text);
  const std::string& WaveName() const { return wave_name_; }

  enum class OkCheck { kOk, kNoItems, kBadPeriod };
  // OK: the items become the ids of DstList, in its order; then the checks:
  // no item (213), then, when the period field is offered (always, in this
  // dialog), a period that is not a whole number 1..99 (229).
  OkCheck Ok(std::optional<std::string_view> period_text);

 private:
  const std::vector<MonItemEntry>& Table() const;
  std::vector<MonItemEntry>& List(MonList list) { return list == MonList::kSource ? source_ : selected_; }
  int& SelectedIndex(MonList list) { return list == MonList::kSource ? source_selected_ : selected_selected_; }
  // SelectAt: the list takes the focus and, when it holds items, the item
  // at index (the first for -1, the last beyond the end) is selected.
  void SelectAt(MonList list, int index);
  void MoveSelected(MonList from);

  const core::ProgramSettings& settings_;
  std::vector<MonItemEntry> server_table_;
  std::vector<MonItemEntry> port_table_;
  std::vector<std::int32_t> items_;
  std::vector<MonItemEntry> source_;
  std::vector<MonItemEntry> selected_;
  int source_selected_ = -1;
  int selected_selected_ = -1;
  MonList focus_ = MonList::kSource;
  bool music_enabled_ = false;
  bool wave_file_enabled_ = false;
  std::string wave_name_;
};

}  // namespace lv::ui
