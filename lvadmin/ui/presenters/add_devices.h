// The Add Device Servers dialog (Tm_addds_form): the user picks device
// servers for one target list, either by ticking them in a list of every
// device the program knows or by typing one address and choosing a model.
//
// Callers (the Server Monitor and Port Monitor "Add Target", the COM
// Mapping "Add", the device log's Connect) do not build the dialog: they
// call AddDevicesDialog::RunAddDevices(mode, kind), which shows it modally
// and returns once it is closed.
//
//   mode kComMapping (kind ignored): OK has added one working COM mapping
//     entry per chosen device (ComMappingLists::AssignComPorts), every one
//     or none; the caller refreshes the COM Mapping view from the lists.
//   mode kMonitor, kind kServerMonitor / kPortMonitor: OK has appended each
//     chosen device to the Server Monitor list (TDsList::AddMonitoredDevice)
//     or to the Port Monitor list with its port rows
//     (TDsList::AddPortMonitoredDevice); the caller refreshes its view and,
//     while its monitor runs, starts the new devices (outcome.added).
//   mode kLogDevice: OK has made the one ticked device the log device
//     (TDsList::SetLogDevice).
//
// The outcome says whether OK closed the dialog (ok) and which devices were
// added, in list order. Cancel (or the close box) gives ok false and
// nothing added. Refusals (messages 220, 208, 204, 200, 205) are shown by
// the dialog itself, which then stays open; the caller never sees them.
//
// AddDevicesLogic below is the dialog's toolkit-free logic; the Qt form
// (forms/add_devices_form.h) only mirrors it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lvadmin/core/devlist/record_store.h"
#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/services/message_boxes.h"
#include "lvadmin/ui/presenters/message_numbers.h"

namespace lv::ui {

enum class AddDevicesMode : std::int32_t { kComMapping = 0, kMonitor = 1, kLogDevice = 2 };
enum class MonitorKind : std::uint8_t { kServerMonitor = 0, kPortMonitor = 1 };

// The part of the dialog a refusal is about: the list of devices or the
// typed address. The dialog puts the focus there.
enum class AddDevicesPart : std::uint8_t { kNone, kList, kAddress };

struct AddedDevice {
  _DS_INFO info{};
  // The device's record; -1 for the COM mapping, which keeps no record.
  core::DevicePos pos = -1;
};

struct AddDevicesOutcome {
  bool ok = false;                 // OK closed the dialog: the additions are made
  std::vector<AddedDevice> added;  // empty unless ok
};

// The caller's seam: the program shows the Qt dialog; tests script it
// (tests/ui/fake_add_devices.h).
class AddDevicesDialog {
 public:
  virtual ~AddDevicesDialog() = default;
  // kind matters in the monitor mode only; the others pass kServerMonitor
  // (kind 0).
  virtual AddDevicesOutcome RunAddDevices(AddDevicesMode mode, MonitorKind kind) = 0;
};

// Message numbers of the dialog (section "Error Message").

// Refusal flags of a check or an add.
inline constexpr int kAddFlagAlreadyThere = 1;  // message 200
inline constexpr int kAddFlagNoRoom = 2;        // message 205

// The target list of one dialog (add_targets.h has the three kinds).
class AddTarget {
 public:
  virtual ~AddTarget() = default;
  // The pre-tick of a listed device: it is not yet in the target and
  // would be taken.
  virtual bool PreTick(const _DS_INFO& device) const = 0;
  // The refusal flags of adding these devices together; 0 when all fit.
  virtual int Check(const std::vector<_DS_INFO>& devices) const = 0;
  // Adds every device, or none when one of them cannot be added (then the
  // refusal flags). The added devices are appended to `added`.
  virtual int Add(const std::vector<_DS_INFO>& devices, std::vector<AddedDevice>& added) = 0;
};

// The choices the dialog remembers from one use to the next, for the run.
struct AddDevicesMemory {
  int model_index = 0;
  bool input_manually = false;
};
AddDevicesMemory& ProcessAddDevicesMemory();

// The dialog's controls carry tags for the radio buttons' enabling rule:
// 1 the list controls, 2 the manual-entry controls, 3 "Select From List",
// 4 "Input manually".
inline constexpr int kTagListControls = 1;
inline constexpr int kTagManualControls = 2;
inline constexpr int kTagSelectRadio = 3;
inline constexpr int kTagInputRadio = 4;

// The rule a radio button applies to a control of the group: a control
// whose tag is the radio's tag minus 2 follows the radio's check, other
// controls with a tag below 3 the opposite; the radio buttons keep their
// state (false in `changes`).
struct TagEnabling {
  bool changes = false;
  bool enabled = false;
};
TagEnabling TagRule(int control_tag, int radio_tag, bool radio_checked);

struct AddDevicesRow {
  core::DevicePos pos = -1;     // the row's data value
  std::uint32_t reach_ip = 0;   // network order
  std::string cells[4];         // No, Model, MAC Address, IP Address
  bool ticked = false;
};

struct AddDevicesServices {
  const core::RecordStore& records;
  AddTarget& target;
  const core::MessageTexts& texts;
  MessageBoxes& boxes;
  AddDevicesMemory& memory;
  // "Rescan": the broadcast search through the search window.
  std::function<void()> rescan;
};

class AddDevicesLogic {
 public:
  AddDevicesLogic(AddDevicesMode mode, MonitorKind kind, AddDevicesServices services);

  AddDevicesMode Mode() const { return mode_; }
  MonitorKind Kind() const { return kind_; }

  // The show: the model items, the remembered model and input choice, and
  // the list (with its one duplicate-address warning).
  void Show();
  // Every device record with a MAC, in record order, pre-ticked by the
  // target's rule (never in the log-device mode); warning 231 once when two
  // of them share a reach address.
  void FillList();
  void Rescan();
  const std::vector<AddDevicesRow>& Rows() const { return rows_; }
  // A user's tick. In the log-device mode every other row is unticked.
  void SetTicked(std::size_t row, bool ticked);
  // Every row ticked (in the log-device mode: the last one only) or
  // unticked.
  void SelectAll();
  void ClearAll();

  // The nine rows of the model table by name (empty rows give empty items).
  std::vector<std::string> ModelItems() const;
  int ModelIndex() const { return model_index_; }
  void SelectModel(int index);
  // "<port count> Port(s)" of the selected model row.
  std::string PortText() const;

  bool InputManually() const { return input_manually_; }
  void SetInputManually(bool on) { input_manually_ = on; }

  // OK: true when the additions are made (modal result 1); false when a
  // refusal was shown and nothing was added (the dialog stays open).
  bool Ok(const std::string& typed_ip);
  // What the last OK refused, kNone after one that was taken.
  AddDevicesPart RefusedPart() const { return refused_; }
  // The close: the model and the input choice are remembered.
  void Close();

  const std::vector<AddedDevice>& Added() const { return added_; }
  // The manual entry's device for an address text and the selected model.
  _DS_INFO ManualDevice(const std::string& typed_ip) const;

 private:
  bool OkFromList();
  bool OkManual(const std::string& typed_ip);
  // Shows the refusal of the flags; true when there was none.
  bool Accept(int flags);
  void Refuse(int number, BoxKind kind = BoxKind::kError);

  AddDevicesMode mode_;
  MonitorKind kind_;
  AddDevicesServices s_;
  std::vector<AddDevicesRow> rows_;
  int model_index_ = 0;
  bool input_manually_ = false;
  AddDevicesPart refused_ = AddDevicesPart::kNone;
  std::vector<AddedDevice> added_;
};

}  // namespace lv::ui
