// The logic of Tm_assign_ip, the dialog that gives each selected device its
// own address: one row per device in the device view's order (number, MAC,
// address), "Assign IP Sequentially" from the first row's address, and OK,
// which accepts only rows of valid host addresses that are all different.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lvadmin/core/devlist/record_store.h"
#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/presenters/cfg_tables.h"
#include "lvadmin/ui/presenters/message_numbers.h"
#include "lvadmin/ui/services/message_boxes.h"

namespace lv::ui {


struct AssignIpRow {
  std::string number;  // from 1
  std::string mac;
  std::string ip;      // the address text; the user edits it
};

struct AssignIpHeader {
  std::string text;
  int width = 0;
};

class AssignIpGrid {
 public:
  AssignIpGrid(const core::MessageTexts& texts, MessageBoxes& boxes);

  // The header cells: Column String 10 "No", 12 "MAC Address", 13 "IP
  // Address", with their widths.
  std::vector<AssignIpHeader> Header() const;
  // One row per device, in the given order, with its current address (0
  // and 255.255.255.255 empty).
  void SetDevices(const core::RecordStore& records, const std::vector<core::DevicePos>& devices);
  std::vector<AssignIpRow>& Rows() { return rows_; }
  const std::vector<AssignIpRow>& Rows() const { return rows_; }

  // "Assign IP Sequentially": the first row's address, and one more in the
  // last octet from row to row (nothing carries into the third octet).
  // False, with message 204 naming the row and nothing changed, when the
  // first row holds no valid host address or a later row would get a last
  // octet of 255 or more (the octets 1-254 named as the range).
  bool AssignSequentially();
  // OK: every row must hold a valid host address (204 for the first that
  // does not, in row order), then no two rows may hold the same address
  // (220 for the first row that repeats an earlier one); each message names
  // its row. The refused row's index, or -1 when every row passed.
  int Ok();
  // The rows' addresses (network order), as OK accepted them.
  std::vector<std::uint32_t> Addresses() const;

 private:
  void Error(int number, std::size_t row);

  const core::MessageTexts& texts_;
  MessageBoxes& boxes_;
  std::vector<AssignIpRow> rows_;
};

}  // namespace lv::ui
