// The COM port dialog (Tm_comport_form) of the COM Mapping view: one port's
// COM number, transmission mode, FIFO and serial settings, offered for the
// first selected port and, with the three "Apply All" boxes, for every
// selected port. The Qt form (forms/com_port_form.h) mirrors this logic.
#pragma once

#include <string>
#include <vector>

#include "lvadmin/commap/mapping_lists.h"
#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/presenters/message_numbers.h"
#include "lvadmin/ui/services/message_boxes.h"

namespace lv::ui {

inline constexpr int kComPortDialogHelp = 2004;

// One selected port: its working entry and port index.
struct ComPortTarget {
  int server = 0;
  int port = 0;
};

// The dialog's fields, preset from the first selected port.
struct ComPortChoice {
  int com_index = 0;  // item of m_com_num: COM number - 1
  int mode = 0;       // m_tx_mode: 0 Hi-Performance, 1 Classical
  int fifo = 0;       // m_fifo: 0 Enable, 1 Disable
  int baud_index = 12;
  int parity = 0;
  int data_bits = 3;  // data bits - 5
  int stop_bits = 0;
  int flow = 0;
  bool com_auto = false;  // number the selected ports from com_index on
  bool adv_auto = false;  // mode and FIFO for every selected port
  bool ser_auto = false;  // serial settings for every selected port
};

class ComPortDialogLogic {
 public:
  // targets: the selected enabled ports in the view's order (at least one).
  ComPortDialogLogic(const commap::ComMappingLists& com, const core::MessageTexts& texts, MessageBoxes& boxes,
                     std::vector<ComPortTarget> targets);

  // COM1 .. COM<MaxComPorts>, each marked " (current)", " (in use)" or
  // " (assigned)", in that order of precedence.
  std::vector<std::string> ComItems() const;
  std::vector<std::string> ModeItems() const;
  std::vector<std::string> FifoItems() const;
  static std::vector<std::string> BaudItems();
  static std::vector<std::string> ParityItems();
  static std::vector<std::string> DataBitsItems();
  static std::vector<std::string> StopBitsItems();
  static std::vector<std::string> FlowItems();
  // "<count> Port(s) Selected. 1st port is Port <n>".
  std::string SelectedPortText() const;
  // The three "Apply All" boxes serve only when several ports are selected.
  bool SeveralPorts() const { return targets_.size() > 1; }
  const std::vector<ComPortTarget>& Targets() const { return targets_; }

  ComPortChoice& Choice() { return choice_; }
  const ComPortChoice& Choice() const { return choice_; }

  // OK: with automatic numbering every numbered port must get a COM number
  // up to MaxComPorts, else message 205 (the dialog stays open). The ports
  // counted are the selected ones, and at least those from the first
  // selected port to the end of its server.
  bool Ok();

  // The accepted choice into the selected ports: the first port takes
  // every field; port k > 0 takes COM index + k with com_auto, mode and
  // FIFO with adv_auto, the serial settings with ser_auto. Stop bits 1.5
  // with 6..8 data bits become 2, stop bits 2 with 5 data bits 1.5.
  void ApplyTo(commap::ComMappingLists& com) const;

 private:
  const commap::ComMappingLists& com_;
  const core::MessageTexts& texts_;
  MessageBoxes& boxes_;
  std::vector<ComPortTarget> targets_;
  ComPortChoice choice_;
};

// Stop bits that the data bits can carry: 1.5 only with 5 data bits, 2 only
// with 6..8.
int NormalisedStopBits(int data_bits, int stop_bits);

}  // namespace lv::ui
