/*
 * Presents the COM Mapping view over the commap services: edits to the working mapping table, and
 * carrying them into the store and the virtual serial port driver. Add, Delete, Set, Enable,
 * Disable and Import change s_.com's working entries; Fill then rebuilds rows_, and
 * RebuildAssignments recounts the COM numbers that enabled ports hold. Apply and Active both reach
 * Carry. Carry refuses duplicated COM numbers, stores the table before any driver request, diffs
 * committed against working under the mapping lock, and reloads from the store. stored_ holds the
 * last stored table; Restore reloads it, discarding edits.
 */
#include "lvadmin/ui/presenters/com_mapping.h"

#include <algorithm>
#include <mutex>

#include "lvadmin/commap/com_store.h"
#include "lvadmin/commap/refused_removals.h"
#include "lvadmin/core/cfgfile/cfg_file.h"
#include "lvadmin/core/shared/address_text.h"
#include "lvadmin/core/shared/platform_family.h"
#include "lvadmin/core/texts/string_table.h"
#include "lvadmin/ui/presenters/com_settings_file.h"

namespace lv::ui {
namespace {

// Built-in text set between an address and a port number in messages.
constexpr int kTextPort = 307;

std::string AddressText(std::uint32_t address_number) {
  return core::IpText(commap::ReachIpFromNumber(address_number), false);
}

std::string PortOfServerText(const _SVRCOMINFO& entry, int port) {
  // The port index is shown from 1, so port 0 reads as "<address> <port text> 1".
  return core::IpText(entry.info.reach_ip, false) + " " + std::string(core::BuiltinText(kTextPort)) + " " +
         std::to_string(port + 1);
}

// What becomes of a change the driver did not take.
const char* FailureConsequence(commap::ControlResult result) {
  // Any result not listed here, including a missing control device within a mixed failure list,
  // falls to the default.
  switch (result) {
    case commap::ControlResult::kPortInUse:
      return "it stays mapped while the program holds it; apply again once it is closed";
    case commap::ControlResult::kNoPseudoTerminal:
      return "the driver tries again every second (its standard error says why)";
    case commap::ControlResult::kNoFileRoom:
      return "the driver makes it at its next start when its open-file limit (ulimit -n) leaves room";
    default:
      return "the driver takes the stored configuration at its next start";
  }
}

}  // namespace

ComMappingView::ComMappingView(ComMappingServices services) : s_(std::move(services)) {
  // Without an injected refresher, the core's own RefreshComPorts is used.
  if (!s_.refresh_com_ports) s_.refresh_com_ports = [] { return core::RefreshComPorts(); };
}

void ComMappingView::ReloadComMapping() {
  // The buffer is sized to the store's maximum before reading, and a count of 0 or below leaves no
  // stored entries. The stored entries then seed the lists and are copied to the working table.
  // After that the rows are rebuilt, the system's COM ports are scanned and the assignments are
  // recounted.
  stored_.assign(commap::kMaxStoredServers, _SVRCOMINFO{});
  const int count = commap::ReadComMapping(stored_, s_.com.Models());
  stored_.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  for (const _SVRCOMINFO& entry : stored_) s_.com.AddStoredComEntry(entry);
  s_.com.CopyStoredToWorking();
  Fill();
  s_.com.Numbers().ScanSystemComPorts();
  RebuildAssignments();
}

void ComMappingView::EmptyLists() {
  s_.com.ClearComMapping(true);
  s_.com.ClearComMapping(false);
  s_.com.ClearComViewRows();
}

void ComMappingView::RebuildAssignments() {
  // Clearing before marking frees the numbers of ports that are no longer enabled or no longer
  // exist.
  s_.com.Numbers().ClearAssigned();
  s_.com.MarkMappedComPorts();
}

void ComMappingView::Fill() { rows_ = BuildComViewRows(s_.com, s_.texts); }

ComMapPort* ComMappingView::PortOfRow(int row, ComPortTarget* target) {
  const auto& rows = s_.com.Rows();
  if (row < 0 || row >= static_cast<int>(rows.size()) || rows[static_cast<std::size_t>(row)]->deleted != 0) {
    return nullptr;
  }
  const _SVRPORTLIST& list_row = *rows[static_cast<std::size_t>(row)];
  _SVRCOMINFO* entry = s_.com.WorkingEntry(list_row.server);
  // A port past the entry's usable ports also counts as none, and target is written only on
  // success.
  if (entry == nullptr || list_row.port < 0 || list_row.port >= commap::UsablePorts(*entry)) return nullptr;
  if (target != nullptr) *target = {list_row.server, list_row.port};
  return &entry->ports[list_row.port];
}

bool ComMappingView::Add() {
  const AddDevicesOutcome outcome = s_.add_dialog.RunAddDevices(AddDevicesMode::kComMapping, MonitorKind::kServerMonitor);
  // Rows are refilled only when the add dialog reports success.
  if (outcome.ok) Fill();
  return outcome.ok;
}

void ComMappingView::Delete(const std::vector<int>& rows) {
  if (rows.empty()) return;
  // All rows are marked before the single Purge, so each index still refers to the list as the
  // caller saw it.
  for (int row : rows) s_.com.MarkRowDeleted(row);
  s_.com.Purge();
  Fill();
}

std::vector<int> ComMappingView::Set(const std::vector<int>& rows) {
  if (rows.empty()) return {};
  std::vector<int> kept;
  std::vector<ComPortTarget> targets;
  for (int row : rows) {
    ComPortTarget target;
    const ComMapPort* port = PortOfRow(row, &target);
    // Rows without an enabled port are dropped; the rest are returned as kept, even when the
    // dialog is cancelled.
    if (port == nullptr || !port->enabled) continue;
    kept.push_back(row);
    targets.push_back(target);
  }
  if (targets.empty()) {
    Tell(BoxKind::kError, s_.texts.GetErrorMessageText(kErrComDisabled));
    return {};
  }
  ComPortDialogLogic logic(s_.com, s_.texts, s_.boxes, std::move(targets));
  if (!s_.port_dialog.RunComPortDialog(logic)) return kept;
  // The dialog may change COM numbers, so both the rows and the assignments are rebuilt.
  logic.ApplyTo(s_.com);
  Fill();
  RebuildAssignments();
  return kept;
}

void ComMappingView::Enable(const std::vector<int>& rows) {
  for (int row : rows) {
    if (ComMapPort* port = PortOfRow(row)) port->enabled = 1;
  }
  // From the ports, not by marking one number: two ports may share one.
  RebuildAssignments();
  Fill();
}

void ComMappingView::Disable(const std::vector<int>& rows) {
  for (int row : rows) {
    if (ComMapPort* port = PortOfRow(row)) port->enabled = 0;
  }
  // A number another enabled port still holds stays assigned.
  RebuildAssignments();
  Fill();
}

std::string ComMappingView::DuplicateComText() const {
  struct Held {
    const _SVRCOMINFO* entry;
    int port;
  };
  // There is one holder list per COM number; an enabled port whose index is out of range is not
  // checked.
  std::vector<std::vector<Held>> by_com(commap::kComNumbers);
  for (const auto& entry : s_.com.Working()) {
    for (int port = 0; port < commap::UsablePorts(*entry); ++port) {
      const ComMapPort& p = entry->ports[port];
      if (!p.enabled || p.com_index >= commap::kComNumbers) continue;
      auto& holders = by_com[p.com_index];
      // The first clash ends the search. Two enabled ports both on com_index 4 give the duplicate
      // error text, then the first holder's address and 1-based port, " , " and the second port's.
      if (!holders.empty()) {
        return s_.texts.GetErrorMessageText(kErrComDuplicated) + PortOfServerText(*holders.front().entry,
                                                                                   holders.front().port) +
               " , " + PortOfServerText(*entry, port);
      }
      holders.push_back({entry.get(), port});
    }
  }
  return {};
}

ComApplyOutcome ComMappingView::Apply() {
  if (s_.boxes.Show(BoxKind::kConfirmation, s_.texts.GetMiscMessageText(kMiscApplyQuestion),
                    BoxButtons::kYesNo) != BoxAnswer::kYes) {
    return {ComApplyStatus::kCancelled, {}, {}};
  }
  return ApplyChanges();
}

ComApplyOutcome ComMappingView::ApplyChanges() { return Carry(false); }

ComApplyOutcome ComMappingView::Active() { return Carry(true); }

ComApplyOutcome ComMappingView::Carry(bool quiet) {
  // Duplicates are refused before anything is stored or sent to the driver.
  if (const std::string duplicate = DuplicateComText(); !duplicate.empty()) {
    Tell(BoxKind::kError, duplicate);
    return {ComApplyStatus::kRefused, {}, {}};
  }
  bool changed = false;
  {
    // The lock is held only while the committed and working tables are compared.
    std::lock_guard lock(s_.com.MappingLock());
    changed = commap::ComMappingChanged(s_.com.Committed(), s_.com.Working());
  }
  // Debug mode applies even an unchanged table; quiet (Active) still returns kUnchanged, but
  // without a box.
  if (!changed && !s_.debug) {
    if (!quiet) Tell(BoxKind::kError, s_.texts.GetErrorMessageText(kErrComUnchanged));
    return {ComApplyStatus::kUnchanged, {}, {}};
  }

  std::vector<_SVRCOMINFO> table;
  for (const auto& entry : s_.com.Working()) table.push_back(*entry);
  // The store is written before any driver request, so a failed write leaves every COM port as it
  // was and the edits in place.
  const commap::StoreResult store = commap::WriteComMapping(table, stored_);
  if (!store.ok()) {
    Tell(BoxKind::kError, "The COM port configuration was not stored: " + store.detail +
                              ".\nNo COM port was changed and your changes are kept; apply them again once "
                              "the cause is removed.");
    return {ComApplyStatus::kStoreFailed, {}, store.detail};
  }

  commap::DiffResult diff;
  std::vector<commap::KeptPort> kept;
  {
    std::lock_guard lock(s_.com.MappingLock());
    // DiffComMapping issues the driver requests and collects the ones that failed.
    diff = commap::DiffComMapping(s_.com.Committed(), s_.com.Working(), {&s_.log, &s_.driver});
    // Ports a program holds open stay with the driver, so the store keeps
    // them until a later Apply removes them.
    kept = commap::PutBackPortsInUse(table, s_.com.Committed(), diff.failures);
  }
  // The table is stored again only when ports were put back. If that write fails, kept is emptied
  // so that no removal is marked pending that the store does not hold.
  if (!kept.empty() && !commap::WriteComMapping(table, stored_).ok()) kept.clear();
  EmptyLists();
  // The lists are rebuilt from what was just stored.
  ReloadComMapping();
  if (!kept.empty()) {
    // The put-back ports are then marked as pending removals, and the rows and assignments are
    // refreshed to show it.
    commap::KeepRemovalsPending(s_.com, kept);
    Fill();
    RebuildAssignments();
  }

  ComApplyOutcome outcome{ComApplyStatus::kApplied, std::move(diff.failures), {}};
  // On OS class 1 the COM port list is refreshed instead of the driver failures being reported;
  // the failures still go back in the outcome.
  if (core::OsClass() == 1) {
    if (!s_.refresh_com_ports() && !quiet) Tell(BoxKind::kError, s_.texts.GetErrorMessageText(kErrZur32));
  } else if (!outcome.failures.empty()) {
    Tell(BoxKind::kWarning, DriverFailureText(outcome.failures));
  } else if (!quiet) {
    Tell(BoxKind::kInformation, s_.texts.GetMiscMessageText(kMiscComApplied));
  }
  return outcome;
}

std::string ComMappingView::DriverFailureText(const std::vector<commap::RequestFailure>& failures) const {
  // When every failure is a missing control device, the driver is taken as not running and one
  // message covers them all.
  const bool no_driver = std::all_of(failures.begin(), failures.end(), [](const commap::RequestFailure& f) {
    return f.result == commap::ControlResult::kNoControlDevice;
  });
  if (no_driver) {
    return "The COM port configuration is stored, but the virtual serial port driver is not running: "
           "its COM ports come when it next starts.";
  }
  std::string text = "The COM port configuration is stored, but the driver did not take every change:";
  for (const commap::RequestFailure& f : failures) {
    // Each failure gets one line: direction, COM number, address, port, the driver's result text
    // and what becomes of the change.
    text += "\n" + std::string(f.add ? "add" : "remove") + " COM" + std::to_string(f.com) + " (" +
            AddressText(f.address) + " " + std::string(core::BuiltinText(kTextPort)) + " " +
            std::to_string(f.port) + "): " + commap::ControlResultText(f.result) + "; " + FailureConsequence(f.result);
  }
  return text;
}

bool ComMappingView::Restore() {
  if (s_.boxes.Show(BoxKind::kConfirmation, s_.texts.GetMiscMessageText(kMiscDiscardQuestion),
                    BoxButtons::kYesNo) != BoxAnswer::kYes) {
    return false;
  }
  // On Yes the edits are discarded by reloading from the store.
  EmptyLists();
  ReloadComMapping();
  return true;
}

void ComMappingView::Export() {
  // An empty working table is not exported, and no box is shown.
  if (s_.com.Working().empty()) return;
  const std::optional<std::string> path = s_.files.ChooseFile(kFileKindComSettings | kFileKindSave);
  if (!path) return;
  core::TCfgFile file = core::TCfgFile::Empty(*path);
  WriteComSettings(file, s_.com.Working());
  // Written whole or not at all: a failed save keeps the old file.
  if (const std::error_code error = file.Save()) {
    Tell(BoxKind::kError, "The COM settings could not be written to " + *path + ": " + error.message());
    return;
  }
  Tell(BoxKind::kInformation, s_.texts.GetMiscMessageText(kMiscComExportOk));
}

void ComMappingView::Import() {
  const std::optional<std::string> path = s_.files.ChooseFile(kFileKindComSettings);
  if (!path) return;
  // An unreadable file and a badly formed one get separate messages, the second with the reader's
  // problem text.
  const core::TCfgFile file = core::TCfgFile::Load(*path);
  if (file.Unreadable()) {
    Tell(BoxKind::kError, s_.texts.GetErrorMessageText(kErrFailToLoadFile) + *path);
    return;
  }
  const ComSettingsRead read = ReadComSettings(file, s_.com.Models(), commap::MaxComPorts());
  if (!read.ok) {
    Tell(BoxKind::kError, s_.texts.GetErrorMessageText(kErrFileFormat) + "\n" + *path + ": " + read.problem);
    return;
  }
  // Marks where this import's entries begin, so a capacity abort can remove exactly them.
  const std::size_t first_added = s_.com.Working().size();
  bool duplicate = false;
  bool limit = false;
  for (const _SVRCOMINFO& entry : read.entries) {
    // A duplicate is noted and the import goes on; reaching capacity stops it.
    const commap::MapCheck result = s_.com.AddComMapping(std::make_unique<_SVRCOMINFO>(entry));
    if (result == commap::MapCheck::kDuplicate) {
      duplicate = true;
    } else if (result == commap::MapCheck::kCapacity) {
      limit = true;
      break;
    } else {
      // The imported numbers are taken: the next Add and import count them.
      RebuildAssignments();
    }
  }
  if (limit) {
    // 205 says the import was aborted: the servers of the file that did fit
    // go again, and their numbers are free again.
    for (std::size_t i = first_added; i < s_.com.Working().size(); ++i) {
      s_.com.MarkServerDeleted(static_cast<int>(i));
    }
    s_.com.Purge();
  }
  Fill();
  // The duplicate and capacity messages can both show; success is reported only when neither
  // occurred.
  if (duplicate) Tell(BoxKind::kError, s_.texts.GetErrorMessageText(kErrSameIpAbort));
  if (limit) Tell(BoxKind::kError, s_.texts.GetErrorMessageText(kErrComLimit));
  if (!duplicate && !limit) Tell(BoxKind::kInformation, s_.texts.GetMiscMessageText(kMiscComImportOk));
}

}  // namespace lv::ui
