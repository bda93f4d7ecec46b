// LoadSettings and SaveSettings: the program settings and the saved
// monitor targets in the current user's registry, under the program key
// (message 401, "SoftWare\TESK\Lorvane Administrator" by default).
//
// Both run on the GUI thread and never throw. A store that cannot be read
// gives the defaults; a save that fails says why.
#pragma once

#include <string>

#include "lvadmin/core/devlist/ds_list.h"
#include "lvadmin/core/settings/program_settings.h"

namespace lv::core {

// A huge stored count must not hang start-up: at most this many items of
// each monitor and this many targets of each list are read.
inline constexpr std::int32_t kMaxStoredItems = 1024;
inline constexpr std::int32_t kMaxStoredTargets = 512;

struct SettingsSaveResult {
  bool ok = true;
  std::string reason;  // the store's reason when not ok
};

// Fills the settings (appending to the item lists) and, when their save
// flags are set, restores the monitor targets into the device list.
void LoadSettings(ProgramSettings& settings, TDsList& list, const std::string& program_key);
// Writes every stored value, then the monitor targets whose save flag is
// set, as one rewrite of the store. Nothing is deleted.
SettingsSaveResult SaveSettings(const ProgramSettings& settings, const TDsList& list,
                                const std::string& program_key);

// The program's forms: the process settings under the key of message 401.
// A failed save is reported on standard error (at close the message log is
// already shut down).
void LoadSettings(TDsList& list);
SettingsSaveResult SaveSettings(const TDsList& list);

}  // namespace lv::core
