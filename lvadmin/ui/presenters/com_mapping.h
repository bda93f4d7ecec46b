// The COM Mapping function of the main window: its view of the working
// COM mapping and its commands. Every edit changes the working list only;
// Apply and Active carry it to the driver's store and, where the driver
// runs, to the driver itself; Restore goes back to the stored mapping;
// Export and Import write and read the COM settings file.
//
// Apply (m_com_apply_func), in order: the duplicate check (201); the
// comparison with the stored mapping (unchanged: 206, unless "/d"); the
// store written; then the driver told of each removed, added and changed
// port (message log 1009/1010), the lists read back from the store, and the
// result said: 110 when everything went through; otherwise a warning that
// names each request the driver did not take and why (or says that the
// driver is not running, so the ports come at its next start). A port the
// driver would not remove because a program holds it open stays in the
// store, which says what the driver serves, while the working list keeps
// the deletion: a later Apply sends the removal again. On the 9x family no
// request is sent; the system's COM port list is refreshed through
// Zur32.dll's FreshPort instead (214 when that fails).
//
// The store is written before any request is sent: when it cannot be
// written, nothing is sent, the edits stay in the working list and the
// error names what failed, so Apply can be tried again.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lvadmin/commap/driver_control.h"
#include "lvadmin/commap/mapping_diff.h"
#include "lvadmin/commap/mapping_lists.h"
#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/presenters/add_devices.h"
#include "lvadmin/ui/presenters/com_mapping_rows.h"
#include "lvadmin/ui/presenters/com_port_dialog.h"
#include "lvadmin/ui/presenters/message_numbers.h"
#include "lvadmin/ui/services/message_boxes.h"

namespace lv::ui {


// FileKinds of the file selection dialog: the COM settings filter
// ("COM Settings (*.ini)") and the save dialog instead of the open one.
inline constexpr int kFileKindComSettings = 4;
inline constexpr int kFileKindSave = 128;

// The file selection dialog: a path, or nothing when the user cancelled.
class ComFileDialog {
 public:
  virtual ~ComFileDialog() = default;
  virtual std::optional<std::string> ChooseFile(int file_kinds) = 0;
};

// Shows the COM port dialog over its logic, modally; true when it closed
// with OK (the logic has accepted the choice).
class ComPortDialog {
 public:
  virtual ~ComPortDialog() = default;
  virtual bool RunComPortDialog(ComPortDialogLogic& logic) = 0;
};

struct ComMappingServices {
  commap::ComMappingLists& com;
  const core::MessageTexts& texts;
  commap::MappingLog& log;         // entries 1009 and 1010
  commap::DriverControl& driver;   // the driver's control device
  MessageBoxes& boxes;
  AddDevicesDialog& add_dialog;
  ComPortDialog& port_dialog;
  ComFileDialog& files;
  bool debug = false;              // "/d": an unchanged mapping is stored again
  // Zur32.dll's FreshPort (9x family); true when it was found and called.
  std::function<bool()> refresh_com_ports;
};

enum class ComApplyStatus {
  kApplied,      // stored; the driver was told what it would take
  kUnchanged,    // nothing to apply
  kRefused,      // two enabled ports share a COM number (201): nothing stored
  kCancelled,    // "No" to 101
  kStoreFailed,  // the store could not be written: nothing sent, edits kept
};

struct ComApplyOutcome {
  ComApplyStatus status = ComApplyStatus::kUnchanged;
  std::vector<commap::RequestFailure> failures;  // requests the driver did not take
  std::string detail;                            // why the store was not written
  // Nothing of the edits is lost by ending now: stored, or nothing to store.
  bool Saved() const { return status == ComApplyStatus::kApplied || status == ComApplyStatus::kUnchanged; }
};

class ComMappingView {
 public:
  explicit ComMappingView(ComMappingServices services);

  // ReloadComMapping as the main window's show runs it.
  void RefreshComMapping() { ReloadComMapping(); }
  // Reads the stored mapping into the committed and the working list (the
  // callers empty them first), fills the rows and rebuilds the COM numbers:
  // the system's serial device map, then the enabled working ports.
  void ReloadComMapping();

  // The view's rows after the last command.
  const std::vector<ComViewRow>& Rows() const { return rows_; }

  // Commands; `rows` are row numbers of the selected rows in view order.
  // Add: the Add Device Servers dialog in its COM mapping mode; true
  // unless it was cancelled.
  bool Add();
  // The whole server of each selected row goes.
  void Delete(const std::vector<int>& rows);
  // The port dialog for the selected enabled rows; returns them (rows of
  // disabled ports are to be deselected). 207 when only disabled rows are
  // selected.
  std::vector<int> Set(const std::vector<int>& rows);
  void Enable(const std::vector<int>& rows);
  void Disable(const std::vector<int>& rows);
  // 101, then ApplyChanges on Yes.
  ComApplyOutcome Apply();
  // m_com_apply_func: also the close question's Yes.
  ComApplyOutcome ApplyChanges();
  // Apply without the question and without the final message; an unchanged
  // mapping returns quietly. Duplicate COM numbers are refused (201) here
  // too, and failures are said.
  ComApplyOutcome Active();
  // 102, then the stored mapping again on Yes; true when restored.
  bool Restore();
  void Export();
  // The file's servers join the working list; a server already mapped is
  // skipped (200) and the others are taken. A file whose servers do not
  // all fit into the free COM numbers is taken not at all (205).
  void Import();

  // Message 201 with the first two enabled ports sharing a COM number, or
  // the empty text.
  std::string DuplicateComText() const;

 private:
  ComApplyOutcome Carry(bool quiet);
  void EmptyLists();
  void RebuildAssignments();
  void Fill();
  // The row's working port, or nullptr for an unknown or deleted row.
  ComMapPort* PortOfRow(int row, ComPortTarget* target = nullptr);
  std::string DriverFailureText(const std::vector<commap::RequestFailure>& failures) const;
  void Tell(BoxKind kind, const std::string& text) { s_.boxes.Tell(kind, text); }

  ComMappingServices s_;
  std::vector<_SVRCOMINFO> stored_;  // the table read at the last reload
  std::vector<ComViewRow> rows_;
};

}  // namespace lv::ui
