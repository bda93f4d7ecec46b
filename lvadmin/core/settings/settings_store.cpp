/*
 * Loads the program-wide settings and the saved monitor targets from a key under
 * HKEY_CURRENT_USER, and saves them back. Each load or save runs inside a store transaction. A
 * load reads the values first, because the restore steps depend on the SaveMonList and
 * SavePortMonList flags just read. An exception during load leaves every setting at its default. A
 * save returns the first store error, else a commit failure. The wrappers near the end of the file
 * bind these steps to the process settings and to the key named by a program text.
 */
#include "lvadmin/core/settings/settings_store.h"

#include <cstdio>
#include <exception>

#include "lvadmin/core/settings/monitor_items.h"
#include "lvadmin/core/settings/monitor_targets.h"
#include "lvadmin/core/settings/registry_ini_file.h"
#include "lvadmin/core/settings/settings_names.h"
#include "lvadmin/core/texts/message_texts.h"
#include "platform/store/transaction.h"

namespace lv::core {
namespace {

namespace names = settings_names;

// This is the program text whose value is the key path under HKEY_CURRENT_USER.
constexpr int kProgramKeyText = 401;

// Appends the stored items below `bound`, or the defaults when the count
// is 0 or less. Out-of-range items are skipped, not replaced.
void ReadItems(RegistryIniFile& store, std::string_view section, std::int32_t bound,
               const std::vector<std::int32_t>& defaults, std::vector<std::int32_t>& items) {
  // A missing count reads as 0, so a first start gets the default items.
  std::int32_t count = store.ReadInteger(section, names::ItemCountValue(), 0);
  if (count <= 0) {
    items.insert(items.end(), defaults.begin(), defaults.end());
    return;
  }
  // Capping the count bounds the number of reads, whatever the stored count claims.
  count = std::min(count, kMaxStoredItems);
  for (std::int32_t k = 1; k <= count; ++k) {
    // A missing item reads as -1 and is dropped. For example, with a bound of 5, a count of 3 and
    // the items 0, 7 and 2 give {0, 2}. The results are appended to whatever the vector already
    // holds.
    std::int32_t v = store.ReadInteger(section, names::ItemName(k), -1);
    if (v >= 0 && v < bound) items.push_back(v);
  }
}

void WriteItems(RegistryIniFile& store, std::string_view section, std::uint32_t bound,
                const std::vector<std::int32_t>& items) {
  std::int32_t k = 0;
  for (std::int32_t v : items) {
    // The unsigned cast makes a negative item huge, so one test drops both negative items and
    // those at or past the bound.
    if (static_cast<std::uint32_t>(v) >= bound) continue;
    ++k;
    store.WriteInteger(section, names::ItemName(k), v);
  }
  // k counts only the items written, so the numbering stays gapless. For example, {0, -1, 3} with
  // a bound of 5 writes Item1=0, Item2=3 and a count of 2.
  store.WriteInteger(section, names::ItemCountValue(), k);
}

bool ReadFlag(RegistryIniFile& store, std::string_view section, std::string_view ident) {
  // An absent value reads as 0, so it counts as false; any non-zero number counts as true.
  return store.ReadInteger(section, ident, 0) != 0;
}

// Every value at its default: what a first start (or an unreadable store) gives.
void ApplyDefaults(ProgramSettings& s) {
  s.IpReportPeriod = kIpReportPeriodMs;
  s.IpReportPort = kDefaultIpReportPort;
  s.SvrMonItems = kSvrMonDefaultItems;
  s.SvrMonDefaultItems = kSvrMonDefaultItems;
  s.PortMonItems = kPortMonDefaultItems;
  s.PortMonDefaultItems = kPortMonDefaultItems;
  s.MonMusicFile.clear();
  // The atomics are set here too, so the workers see the defaults after a failed load.
  s.SvrMonAliveLog = true;
  s.PortMonAliveLog = true;
  s.MonEventWindow = s.MonMusic = s.SaveMonList = s.SavePortMonList = false;
  s.SvrMonPeriod = s.PortMonPeriod = kDefaultMonitorPeriod;
}

void ReadValues(RegistryIniFile& store, ProgramSettings& s) {
  const auto server = names::ServerMonitorSection();
  const auto port = names::PortMonitorSection();
  // The period is fixed here and is never taken from the store.
  s.IpReportPeriod = kIpReportPeriodMs;
  s.IpReportPort = store.ReadInteger(names::IpReportSection(), names::PortValue(), kDefaultIpReportPort);
  // A stored port of 0 or 70000, for example, falls back to 4002.
  if (s.IpReportPort < 1 || s.IpReportPort > 65535) s.IpReportPort = kDefaultIpReportPort;
  ReadItems(store, server, static_cast<std::int32_t>(kSvrMonItemTable.size()), kSvrMonDefaultItems,
            s.SvrMonItems);
  // The default lists are appended, not assigned, so they keep whatever the settings already held.
  s.SvrMonDefaultItems.insert(s.SvrMonDefaultItems.end(), kSvrMonDefaultItems.begin(),
                              kSvrMonDefaultItems.end());
  ReadItems(store, port, static_cast<std::int32_t>(kPortMonItemTable.size()), kPortMonDefaultItems,
            s.PortMonItems);
  s.PortMonDefaultItems.insert(s.PortMonDefaultItems.end(), kPortMonDefaultItems.begin(),
                               kPortMonDefaultItems.end());
  s.MonMusicFile = store.ReadString(server, names::MusicFileValue(), "");
  // The alive-log switches are always on after a load; the store has no value for them.
  s.SvrMonAliveLog = true;
  s.PortMonAliveLog = true;
  s.MonEventWindow = ReadFlag(store, server, names::MonEventWindowValue());
  s.MonMusic = ReadFlag(store, server, names::MonMusicValue());
  s.SaveMonList = ReadFlag(store, server, names::SaveMonListValue());
  s.SavePortMonList = ReadFlag(store, port, names::SaveMonPortListValue());
  // Kept as stored; the timers fall back to 3 s for an unusable period.
  s.SvrMonPeriod = store.ReadInteger(server, names::MonPeriodValue(), kDefaultMonitorPeriod);
  s.PortMonPeriod = store.ReadInteger(port, names::MonPeriodValue(), kDefaultMonitorPeriod);
}

void WriteValues(RegistryIniFile& store, const ProgramSettings& s) {
  const auto server = names::ServerMonitorSection();
  const auto port = names::PortMonitorSection();
  // The period is written although ReadValues never reads it.
  store.WriteInteger(names::IpReportSection(), names::PeriodValue(), s.IpReportPeriod);
  store.WriteInteger(names::IpReportSection(), names::PortValue(), s.IpReportPort);
  // Items at or past the table size are dropped in WriteItems, so a later load reads back only
  // valid ids.
  WriteItems(store, server, kSvrMonItemTable.size(), s.SvrMonItems);
  WriteItems(store, port, kPortMonItemTable.size(), s.PortMonItems);
  store.WriteString(server, names::MusicFileValue(), s.MonMusicFile);
  store.WriteInteger(server, names::MonEventWindowValue(), s.MonEventWindow ? 1 : 0);
  store.WriteInteger(server, names::MonMusicValue(), s.MonMusic ? 1 : 0);
  store.WriteInteger(server, names::SaveMonListValue(), s.SaveMonList ? 1 : 0);
  store.WriteInteger(port, names::SaveMonPortListValue(), s.SavePortMonList ? 1 : 0);
  store.WriteInteger(server, names::MonPeriodValue(), s.SvrMonPeriod);
  store.WriteInteger(port, names::MonPeriodValue(), s.PortMonPeriod);
}

std::string ProgramKey() { return ProcessTexts().GetProgramText(kProgramKeyText); }

}  // namespace

void LoadSettings(ProgramSettings& settings, TDsList& list, const std::string& program_key) {
  try {
    lv::store::Transaction transaction;  // creating the key is the only change
    RegistryIniFile store(HKEY_CURRENT_USER, program_key);
    ReadValues(store, settings);
    if (settings.SaveMonList) RestoreServerTargets(store, list);
    if (settings.SavePortMonList) RestorePortTargets(store, list);
    // A failed commit is only reported: the values already read stay in the settings.
    if (!transaction.Commit()) {
      std::fprintf(stderr, "lvadmin: cannot create the settings key: %s\n",
                   lv::store::LastError().c_str());
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "lvadmin: settings not loaded, using defaults: %s\n", error.what());
    // The defaults overwrite any partly read values, but targets already restored into the device
    // list stay there.
    ApplyDefaults(settings);
  }
}

SettingsSaveResult SaveSettings(const ProgramSettings& settings, const TDsList& list,
                                const std::string& program_key) {
  SettingsSaveResult result;
  try {
    lv::store::Transaction transaction;
    RegistryIniFile store(HKEY_CURRENT_USER, program_key);
    // With the key unopened, nothing is written, and the open error recorded by the constructor
    // makes Failed true below.
    if (store.IsOpen()) {
      WriteValues(store, settings);
      if (settings.SaveMonList) SaveServerTargets(store, list);
      if (settings.SavePortMonList) SavePortTargets(store, list);
    }
    bool committed = transaction.Commit();
    // A store error takes precedence over a commit failure, since it was recorded first and names
    // the value that failed.
    if (store.Failed()) {
      result = {false, store.Error()};
    } else if (!committed) {
      result = {false, lv::store::LastError()};
    }
  } catch (const std::exception& error) {
    result = {false, error.what()};
  }
  return result;
}

// The process-wide form uses the single settings object and the program's key path.
void LoadSettings(TDsList& list) { LoadSettings(ProcessSettings(), list, ProgramKey()); }

SettingsSaveResult SaveSettings(const TDsList& list) {
  SettingsSaveResult result = SaveSettings(ProcessSettings(), list, ProgramKey());
  // Only the process-wide save prints its failure; the other overload leaves reporting to its
  // caller.
  if (!result.ok) std::fprintf(stderr, "lvadmin: settings not saved: %s\n", result.reason.c_str());
  return result;
}

}  // namespace lv::core
