/*
 * Presets the COM port dialog from the first selected port, supplies its list items, checks
 * automatic numbering on OK and writes the accepted choice into the working ports. The constructor
 * clamps each stored value into its list's range, so every preset names an existing item. The
 * logic holds the mapping lists read-only; ApplyTo receives them writable and should run only
 * after Ok returned true. ApplyTo walks the targets in order; ports after the first take a group
 * of fields only when that group's Apply All box is set.
 */
#include "lvadmin/ui/presenters/com_port_dialog.h"

#include <algorithm>

#include "lvadmin/core/shared/text_functions.h"
#include "lvadmin/core/texts/name_tables.h"
#include "lvadmin/ui/presenters/add_devices.h"

namespace lv::ui {
namespace {

// Stop-bit indexes: 1 is 1.5 stop bits, 2 is two stop bits.
constexpr int kStopOneAndHalf = 1;
constexpr int kStopTwo = 2;

template <std::size_t N>
std::vector<std::string> Names(const std::array<std::string_view, N>& names, std::size_t count) {
  std::vector<std::string> items;
  for (std::size_t i = 0; i < count && i < N; ++i) items.emplace_back(names[i]);
  return items;
}

int Clamped(int value, int low, int high) { return std::clamp(value, low, high); }

}  // namespace

int NormalisedStopBits(int data_bits, int stop_bits) {
  // data_bits is an index from 5 data bits, so 0 means 5. For example, 8 data bits (3) with 1.5
  // (1) becomes 2; 5 data bits (0) with 2 becomes 1.5; one stop bit (0) always stays.
  if (stop_bits == kStopOneAndHalf && data_bits >= 1) return kStopTwo;
  if (stop_bits == kStopTwo && data_bits == 0) return kStopOneAndHalf;
  return stop_bits;
}

ComPortDialogLogic::ComPortDialogLogic(const commap::ComMappingLists& com, const core::MessageTexts& texts,
                                       MessageBoxes& boxes, std::vector<ComPortTarget> targets)
    : com_(com), texts_(texts), boxes_(boxes), targets_(std::move(targets)) {
  // Without targets the choice keeps its defaults, such as baud index 12 and 8 data bits.
  if (targets_.empty()) return;
  const _SVRCOMINFO& entry = *com_.Working()[static_cast<std::size_t>(targets_.front().server)];
  const ComMapPort& port = entry.ports[targets_.front().port];
  choice_.com_index = Clamped(port.com_index, 0, commap::MaxComPorts() - 1);
  // Any nonzero stored mode or FIFO value maps to item 1.
  choice_.mode = port.mode != 0 ? 1 : 0;
  choice_.fifo = port.fifo != 0 ? 1 : 0;
  choice_.baud_index = Clamped(port.baud_index, 0, static_cast<int>(commap::kBaudTable.size()) - 1);
  choice_.parity = Clamped(port.parity, 0, 4);
  choice_.data_bits = Clamped(port.data_bits, 0, 3);
  choice_.stop_bits = Clamped(port.stop_bits, 0, 2);
  choice_.flow = Clamped(port.flow, 0, 2);
}

std::vector<std::string> ComPortDialogLogic::ComItems() const {
  // With no targets the current index is -1, so no item is marked current.
  const int current = targets_.empty() ? -1
                                       : com_.Working()[static_cast<std::size_t>(targets_.front().server)]
                                             ->ports[targets_.front().port]
                                             .com_index;
  std::vector<std::string> items;
  for (int index = 0; index < commap::MaxComPorts(); ++index) {
    std::string item = texts_.GetTagStringText(51) + std::to_string(index + 1);
    int tag = 0;
    // The port's own number wins over in use, which wins over assigned, so each item carries at
    // most one mark.
    if (index == current) {
      tag = kTagCurrent;
    } else if (com_.Numbers().IsInUse(index)) {
      tag = kTagInUse;
    } else if (com_.Numbers().IsAssigned(index)) {
      tag = kTagAssigned;
    }
    if (tag != 0) item += " (" + texts_.GetTagStringText(tag) + ")";
    items.push_back(std::move(item));
  }
  return items;
}

std::vector<std::string> ComPortDialogLogic::ModeItems() const {
  return {texts_.GetTagStringText(kTagHiPerformance), texts_.GetTagStringText(kTagClassical)};
}

std::vector<std::string> ComPortDialogLogic::FifoItems() const {
  return {texts_.GetTagStringText(kTagEnable), texts_.GetTagStringText(kTagDisable)};
}

std::vector<std::string> ComPortDialogLogic::BaudItems() {
  std::vector<std::string> items;
  for (int rate : commap::kBaudTable) items.push_back(std::to_string(rate));
  return items;
}

std::vector<std::string> ComPortDialogLogic::ParityItems() { return Names(core::kParityNames, 5); }
std::vector<std::string> ComPortDialogLogic::DataBitsItems() { return {"5", "6", "7", "8"}; }
std::vector<std::string> ComPortDialogLogic::StopBitsItems() { return Names(core::kStopBitNames, 3); }
std::vector<std::string> ComPortDialogLogic::FlowItems() { return Names(core::kFlowControlNames, 3); }

std::string ComPortDialogLogic::SelectedPortText() const {
  return core::PortSelectionText(texts_, static_cast<int>(targets_.size()),
                                 targets_.empty() ? 0 : targets_.front().port);
}

bool ComPortDialogLogic::Ok() {
  // A single port, no targets or no automatic numbering has nothing to check.
  if (!SeveralPorts() || !choice_.com_auto) return true;
  const _SVRCOMINFO& first = *com_.Working()[static_cast<std::size_t>(targets_.front().server)];
  // Every selected port gets a number, so they all count, even when they
  // belong to several servers; the rest of the first server counts too.
  const int to_end_of_server = commap::UsablePorts(first) - targets_.front().port;
  const int numbered = std::max(to_end_of_server, static_cast<int>(targets_.size()));
  // Example: the first server has 8 usable ports, the first selected is port 2 and 3 ports are
  // selected, so numbered is 6. If MaxComPorts were 256, com_index 250 reaches 255 and passes,
  // while 251 would need index 256 and fails.
  if (choice_.com_index + numbered - 1 < commap::MaxComPorts()) return true;
  boxes_.Tell(BoxKind::kError, texts_.GetErrorMessageText(kErrComLimit));
  return false;
}

void ComPortDialogLogic::ApplyTo(commap::ComMappingLists& com) const {
  const bool several = SeveralPorts();
  for (std::size_t k = 0; k < targets_.size(); ++k) {
    _SVRCOMINFO* entry = com.WorkingEntry(targets_[k].server);
    // Targets whose entry or port has gone are skipped.
    if (entry == nullptr || targets_[k].port < 0 || targets_[k].port >= commap::UsablePorts(*entry)) continue;
    ComMapPort& port = entry->ports[targets_[k].port];
    // A disabled port is skipped, but k still counts it, so its number in the sequence stays
    // unused.
    if (!port.enabled) continue;
    const bool first = k == 0;
    const int com_index = choice_.com_index + static_cast<int>(k);
    // A number past the last COM port is not written; that port keeps its old number.
    if ((first || (several && choice_.com_auto)) && com_index < commap::MaxComPorts()) {
      port.com_index = static_cast<uint16_t>(com_index);
    }
    if (first || (several && choice_.adv_auto)) {
      port.mode = static_cast<uint8_t>(choice_.mode);
      port.fifo = static_cast<uint8_t>(choice_.fifo);
    }
    if (first || (several && choice_.ser_auto)) {
      port.baud_index = choice_.baud_index;
      port.parity = choice_.parity;
      port.data_bits = choice_.data_bits;
      port.stop_bits = choice_.stop_bits;
      port.flow = choice_.flow;
    }
    // This runs for every written port, even one that took only its COM number, so its own old
    // settings are normalised too.
    port.stop_bits = NormalisedStopBits(port.data_bits, port.stop_bits);
  }
}

}  // namespace lv::ui
