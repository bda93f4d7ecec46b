/*
 * Runs the Add Device Servers dialog's logic without any toolkit. Show restores the model and
 * input choice kept in AddDevicesMemory and builds the rows from the record store. The user's
 * ticks change only those rows. Ok takes either the ticked rows or one typed device. It asks the
 * target to Check and then Add them, and shows any refusal through the message boxes. Close writes
 * the two choices back, so Show must come before Ok and Close, and skipping Close forgets them.
 */
#include "lvadmin/ui/presenters/add_devices.h"

#include <algorithm>
#include <set>

#include "lvadmin/core/devices/model_table.h"
#include "lvadmin/core/shared/address_text.h"
#include "lvadmin/ui/presenters/field_refusal.h"
#include "lvapi/lvapi.h"

namespace lv::ui {
namespace {

// A record whose MAC bytes are all zero is left out of the list.
bool HasMac(const _DS_INFO& info) {
  return std::any_of(std::begin(info.mac), std::end(info.mac), [](std::uint8_t b) { return b != 0; });
}

// Keeps the index inside the model table, so PortText and ManualDevice can index kModelTable
// directly; for example -1 becomes 0 and 99 becomes the last row.
int ClampModelIndex(int index) {
  return std::clamp(index, 0, static_cast<int>(core::kModelRows) - 1);
}

}  // namespace

// A function-local static, built on first call and kept for the process, so every dialog given
// this memory shares one model and input choice.
AddDevicesMemory& ProcessAddDevicesMemory() {
  static AddDevicesMemory memory;
  return memory;
}

// Traced: radio 3 checked, control 1 gives {true, true} and control 2 gives {true, false}; radio 4
// checked, control 2 follows it and control 1 gets the opposite; controls tagged 3 or 4 fall to
// the empty rule and keep their state.
TagEnabling TagRule(int control_tag, int radio_tag, bool radio_checked) {
  if (control_tag == radio_tag - 2) return {true, radio_checked};
  if (control_tag < kTagSelectRadio) return {true, !radio_checked};
  return {};
}

AddDevicesLogic::AddDevicesLogic(AddDevicesMode mode, MonitorKind kind, AddDevicesServices services)
    : mode_(mode), kind_(kind), s_(std::move(services)) {}

void AddDevicesLogic::Show() {
  // Clamped because the memory may hold any int.
  model_index_ = ClampModelIndex(s_.memory.model_index);
  input_manually_ = s_.memory.input_manually;
  FillList();
}

void AddDevicesLogic::FillList() {
  // Rebuilt from scratch: the numbers count only kept rows, so skipped records leave no gaps,
  // while pos keeps the record's own index.
  rows_.clear();
  for (std::size_t i = 0; i < s_.records.Size(); ++i) {
    const auto pos = static_cast<core::DevicePos>(i);
    if (s_.records.At(pos) == nullptr) continue;
    const _DS_INFO info = s_.records.InfoAt(pos);
    if (!HasMac(info)) continue;
    AddDevicesRow row;
    row.pos = pos;
    row.reach_ip = info.reach_ip;
    row.cells[0] = std::to_string(rows_.size() + 1);
    row.cells[1] = core::ModelName(info.dev_id, info.dev_type);
    row.cells[2] = core::MacText(info.mac);
    row.cells[3] = core::IpText(info.reach_ip, true);
    // The log-device mode never pre-ticks, so its single tick is always the user's.
    row.ticked = mode_ != AddDevicesMode::kLogDevice && s_.target.PreTick(info);
    rows_.push_back(std::move(row));
  }
  // The duplicate check only warns, once, and keeps every row; OK later refuses if both duplicates
  // are ticked.
  std::set<std::uint32_t> seen;
  for (const AddDevicesRow& row : rows_) {
    if (!seen.insert(row.reach_ip).second) {
      Refuse(kMsgDuplicateIps, BoxKind::kWarning);
      break;
    }
  }
}

void AddDevicesLogic::Rescan() {
  // An empty rescan function is skipped, but the list is still refilled, so the user's ticks are
  // replaced by the pre-ticks.
  if (s_.rescan) s_.rescan();
  FillList();
}

void AddDevicesLogic::SetTicked(std::size_t row, bool ticked) {
  // An out-of-range row is ignored.
  if (row >= rows_.size()) return;
  if (mode_ == AddDevicesMode::kLogDevice) {
    // Clearing first means a tick in this mode leaves exactly one row ticked, and an untick leaves
    // none.
    for (AddDevicesRow& other : rows_) other.ticked = false;
  }
  rows_[row].ticked = ticked;
}

// Row by row, as the user's ticks: in the log-device mode the last row
// stays the one ticked.
void AddDevicesLogic::SelectAll() {
  for (std::size_t i = 0; i < rows_.size(); ++i) SetTicked(i, true);
}

void AddDevicesLogic::ClearAll() {
  for (std::size_t i = 0; i < rows_.size(); ++i) SetTicked(i, false);
}

std::vector<std::string> AddDevicesLogic::ModelItems() const {
  std::vector<std::string> items;
  // One item per table row, in table order, so an item's index is the model index SelectModel
  // takes.
  for (const core::ModelRow& row : core::kModelTable) items.emplace_back(row.name);
  return items;
}

void AddDevicesLogic::SelectModel(int index) { model_index_ = ClampModelIndex(index); }

std::string AddDevicesLogic::PortText() const {
  return std::to_string(core::kModelTable[static_cast<std::size_t>(model_index_)].port_count) +
         " Port(s)";
}

_DS_INFO AddDevicesLogic::ManualDevice(const std::string& typed_ip) const {
  // Zero-initialised: only the address, model and flags are set, and the MAC stays all zero.
  _DS_INFO info{};
  const core::ModelRow& model = core::kModelTable[static_cast<std::size_t>(model_index_)];
  info.reach_ip = core::IpFromTypedText(typed_ip, true);
  info.dev_id = model.device_id;
  info.dev_type = model.type_word;
  info.flags = DSC_FLAG_UNICAST;  // a directed address
  return info;
}

bool AddDevicesLogic::Ok(const std::string& typed_ip) {
  // Cleared first so that a refused OK leaves Added empty.
  added_.clear();
  const bool taken = input_manually_ ? OkManual(typed_ip) : OkFromList();
  // A refusal points the focus at the typed address in manual mode and at the list otherwise.
  refused_ = taken ? AddDevicesPart::kNone : input_manually_ ? AddDevicesPart::kAddress : AddDevicesPart::kList;
  return taken;
}

bool AddDevicesLogic::OkFromList() {
  std::vector<_DS_INFO> devices;
  std::set<std::uint32_t> addresses;
  for (const AddDevicesRow& row : rows_) {
    if (!row.ticked) continue;
    // Two ticked rows with one reach address refuse the whole OK before the target is touched.
    if (!addresses.insert(row.reach_ip).second) {
      Refuse(kErrSameIpSelected);
      return false;
    }
    devices.push_back(s_.records.InfoAt(row.pos));
  }
  if (devices.empty()) {
    Refuse(kErrNothingSelected);
    return false;
  }
  // Check runs before Add so a refusal is shown before anything changes. Add may still refuse, and
  // its results reach added_ only on success.
  if (!Accept(s_.target.Check(devices))) return false;
  std::vector<AddedDevice> added;
  if (!Accept(s_.target.Add(devices, added))) return false;
  added_ = std::move(added);
  return true;
}

bool AddDevicesLogic::OkManual(const std::string& typed_ip) {
  const _DS_INFO device = ManualDevice(typed_ip);
  if (!core::IsValidHostIp(device.reach_ip)) {
    // This refusal names the IP Address field and does not go through Accept.
    s_.boxes.Tell(BoxKind::kError, FieldRefusalText(s_.texts.GetErrorMessageText(kErrInvalidIpAddress), "IP Address"));
    return false;
  }
  if (!Accept(s_.target.Check({device}))) return false;
  std::vector<AddedDevice> added;
  if (!Accept(s_.target.Add({device}, added))) return false;
  added_ = std::move(added);
  return true;
}

bool AddDevicesLogic::Accept(int flags) {
  // When both bits are set, flags 3 shows only the already-there message; any nonzero flags return
  // false.
  if ((flags & kAddFlagAlreadyThere) != 0) {
    Refuse(kErrSameIpAbort);
  } else if ((flags & kAddFlagNoRoom) != 0) {
    Refuse(kErrComLimit);
  }
  return flags == 0;
}

void AddDevicesLogic::Refuse(int number, BoxKind kind) {
  s_.boxes.Tell(kind, s_.texts.GetErrorMessageText(number));
}

void AddDevicesLogic::Close() {
  // The only place the choices reach the memory the next Show reads.
  s_.memory.model_index = model_index_;
  s_.memory.input_manually = input_manually_;
}

}  // namespace lv::ui
