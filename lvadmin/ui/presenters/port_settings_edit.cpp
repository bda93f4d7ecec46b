/*
 * Maps one port's serial entries to and from the dialog's list indices. The constructor copies the
 * port's entries and builds the interface list once. Show turns the bytes into item indices, with
 * -1 where no item matches. Ok writes back only the lists that have a selection, onto a copy of
 * the held entries. Both use the same tables and the same interfaces_ list, so an index means the
 * same value in each direction.
 */
#include "lvadmin/ui/presenters/port_settings_edit.h"

#include <algorithm>
#include <cstring>

#include "lvadmin/core/shared/text_functions.h"
#include "lvadmin/core/texts/string_table.h"
#include "lvadmin/ui/presenters/cfg_tables.h"
#include "lvadmin/ui/presenters/text_slots.h"

namespace lv::ui {
namespace {

// Returns the position of the first element equal to value, or -1 when the table lacks it; Show
// uses that -1 as no selection.
template <typename Table, typename Value>
int IndexOf(const Table& table, Value value) {
  const auto it = std::find(table.begin(), table.end(), value);
  return it == table.end() ? -1 : static_cast<int>(it - table.begin());
}

// True only for an index within 0..count-1, so -1 (no selection) and indices past the list leave
// Ok's old value in place.
bool Selected(int item, std::size_t count) { return item >= 0 && static_cast<std::size_t>(item) < count; }

}  // namespace

// port must index the record's per-port arrays, and nothing here checks it; the alias is copied as
// its full 16 bytes.
PortSerialEntry ReadPortSerialEntry(const core::DeviceSettings& s, int port) {
  PortSerialEntry e;
  e.serial = s.serial[port];
  e.fifo = s.fifo[port];
  e.interface_type = s.interface_type[port];
  std::memcpy(e.alias, s.port_name[port], sizeof e.alias);
  return e;
}

std::vector<InterfaceItem> InterfaceItems(const core::MessageTexts& texts, int model_kind, int port) {
  auto item = [&](std::uint8_t value) {
    return InterfaceItem{value, texts.GetTagStringText(kInterfaceTextIds[value])};
  };
  // Kind 4 offers RS-232 on port 0 only; its further ports fall through to the three-item list.
  const bool rs232_only = model_kind == 1 || (model_kind == 4 && port == 0);
  if (rs232_only) return {item(0)};
  // In interface-byte order: RS-422, RS-485 2-wire, RS-485 4-wire.
  if (model_kind == 2 || model_kind == 4) return {item(1), item(2), item(3)};
  return {};
}

PortSettingsEdit::PortSettingsEdit(const core::MessageTexts& texts, const core::DeviceSettings& record,
                                   int port, int selected_count, bool read_only, int model_kind)
    : texts_(texts),
      entry_(ReadPortSerialEntry(record, port)),
      port_(port),
      selected_count_(selected_count),
      read_only_(read_only),
      model_kind_(model_kind),
      interfaces_(InterfaceItems(texts, model_kind, port)) {}

std::string PortSettingsEdit::GroupCaption() const {
  return core::PortSelectionText(texts_, selected_count_, port_);
}

void PortSettingsEdit::ShowWarnings(MessageBoxes& boxes) const {
  if (WarnsDifferentInterfaces()) {
    boxes.Tell(BoxKind::kWarning, texts_.GetMiscMessageText(kMsgDifferentInterfaces));
  }
}

std::vector<std::string> PortSettingsEdit::FifoItems() const {
  // Built-in texts: no message file changes them.
  return {std::string(core::BuiltinText(kFifoDisableText)), std::string(core::BuiltinText(kFifoEnableText))};
}

PortSerialFields PortSettingsEdit::Show() const {
  PortSerialFields f;
  const std::uint8_t line = entry_.serial.line;
  f.alias = SlotText(entry_.alias, sizeof entry_.alias);
  f.baud = IndexOf(kBaudRates, entry_.serial.baud);
  f.parity = IndexOf(kParityCodes, static_cast<std::uint8_t>(line & kParityBits));
  f.data_bits = line & kDataBitsMask;
  // A clear extra-stop-bit flag shows as item 0. A set flag shows as item 1 with data-bits code 0
  // and as item 2 with any other code; Ok sets the flag for any nonzero item.
  if ((line & kExtraStopBit) == 0) {
    f.stop_bits = 0;
  } else {
    f.stop_bits = f.data_bits == 0 ? 1 : 2;
  }
  f.flow = entry_.serial.flow < 4 ? entry_.serial.flow : -1;
  f.fifo = entry_.fifo < 2 ? entry_.fifo : -1;
  // A one-item list always shows its item, whatever byte the record holds; otherwise the matching
  // item is chosen, and no match leaves -1.
  if (interfaces_.size() == 1) {
    f.interface_item = 0;
  } else {
    for (std::size_t i = 0; i < interfaces_.size(); ++i) {
      if (interfaces_[i].value == entry_.interface_type) f.interface_item = static_cast<int>(i);
    }
  }
  return f;
}

std::optional<PortSerialEntry> PortSettingsEdit::Ok(const PortSerialFields& f) const {
  if (read_only_) return std::nullopt;
  PortSerialEntry e = entry_;
  SetSlotText(e.alias, f.alias, 15);
  if (Selected(f.baud, kBaudRates.size())) e.serial.baud = kBaudRates[static_cast<std::size_t>(f.baud)];
  // Parity, data bits and stop bits are merged one field at a time into the old line byte, each
  // only when its list has a selection.
  std::uint8_t line = e.serial.line;
  if (Selected(f.parity, kParityCodes.size())) {
    line = static_cast<std::uint8_t>((line & ~kParityBits) | kParityCodes[static_cast<std::size_t>(f.parity)]);
  }
  if (Selected(f.data_bits, kDataBitNames.size())) {
    line = static_cast<std::uint8_t>((line & ~kDataBitsMask) | f.data_bits);
  }
  if (Selected(f.stop_bits, 3)) {
    line = static_cast<std::uint8_t>(f.stop_bits != 0 ? line | kExtraStopBit : line & ~kExtraStopBit);
  }
  // The line byte keeps only what the dialog sets: parity, data and stop
  // bits (bits 6-7, break and divisor latch, are cleared).
  e.serial.line = static_cast<std::uint8_t>(line & (kParityBits | kDataBitsMask | kExtraStopBit));
  if (Selected(f.flow, 4)) e.serial.flow = static_cast<std::uint8_t>(f.flow);
  if (Selected(f.fifo, 2)) e.fifo = static_cast<std::uint8_t>(f.fifo);
  // With a one-item list, OK writes that item's byte even when the record held another.
  if (Selected(f.interface_item, interfaces_.size())) {
    e.interface_type = interfaces_[static_cast<std::size_t>(f.interface_item)].value;
  }
  return e;
}

}  // namespace lv::ui
