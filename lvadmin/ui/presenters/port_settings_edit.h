// The logic of Tm_port_form, the serial port dialog: the line settings,
// FIFO, interface and alias of the first selected port. It works on a
// copy: OK hands back the port's new entries, which the configuration
// dialog writes into its record and copies to the other selected ports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lvadmin/core/devices/device_record.h"
#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/services/message_boxes.h"

namespace lv::ui {

// One port's entries in the record.
struct PortSerialEntry {
  core::SerialIoCtl serial{};
  std::uint8_t fifo = 0;
  std::uint8_t interface_type = 0;
  char alias[16] = {};
};

PortSerialEntry ReadPortSerialEntry(const core::DeviceSettings& s, int port);

// An interface the model offers on the port: its interface byte and text.
struct InterfaceItem {
  std::uint8_t value;
  std::string text;
};
// By model kind: 1 RS-232; 2 RS-422 and both RS-485; 4 RS-232 on the
// first port and the other three on the further ones; none otherwise.
std::vector<InterfaceItem> InterfaceItems(const core::MessageTexts& texts, int model_kind, int port);

// The dialog's controls; -1 is a list without a selection.
struct PortSerialFields {
  std::string alias;
  int baud = -1;
  int parity = -1;
  int data_bits = -1;
  int stop_bits = -1;
  int flow = -1;
  int fifo = -1;
  int interface_item = -1;
  bool apply_all = false;  // m_apply_all, read by the configuration dialog
};

class PortSettingsEdit {
 public:
  PortSettingsEdit(const core::MessageTexts& texts, const core::DeviceSettings& record, int port,
                   int selected_count, bool read_only, int model_kind);

  int Port() const { return port_; }
  bool ReadOnly() const { return read_only_; }
  // "<count> Port(s) Selected. 1st port is Port <port + 1>".
  std::string GroupCaption() const;
  // Message 210 before the dialog shows: several ports of a model whose
  // kind has bit value 4 (interfaces differ between its ports).
  bool WarnsDifferentInterfaces() const { return selected_count_ > 1 && (model_kind_ & 4) != 0; }
  void ShowWarnings(MessageBoxes& boxes) const;

  std::vector<std::string> FifoItems() const;
  const std::vector<InterfaceItem>& Interfaces() const { return interfaces_; }
  // The record's entries as the controls show them. A value the lists do
  // not hold (a baud rate outside the table, a parity code, flow control
  // or FIFO byte outside its list, an interface the model does not offer)
  // shows no selection.
  PortSerialFields Show() const;
  // OK: the port's new entries; a list without a selection keeps its
  // value. Nothing in read-only mode ("View Settings").
  std::optional<PortSerialEntry> Ok(const PortSerialFields& fields) const;

 private:
  const core::MessageTexts& texts_;
  PortSerialEntry entry_;
  int port_;
  int selected_count_;
  bool read_only_;
  int model_kind_;
  std::vector<InterfaceItem> interfaces_;
};

}  // namespace lv::ui
