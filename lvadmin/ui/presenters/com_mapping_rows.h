// The rows of the COM Mapping view: one per port of every working entry,
// with the texts of its seven columns, its check box and the keys its
// compare handler sorts by.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "lvadmin/commap/mapping_lists.h"
#include "lvadmin/core/texts/message_texts.h"

namespace lv::ui {

// Column numbers (section "Column String"): No, Model, IP Address, Port,
// COM Port, Mode, Parameter.
inline constexpr int kComViewColumns[] = {10, 11, 13, 25, 31, 41, 42};
inline constexpr int kComViewColumnCount = 7;

// Mode and Parameter of a disabled port.
inline constexpr const char* kDisabledPortText = "--";

struct ComViewRow {
  int row = 0;     // the row's number in the mapping lists
  int server = 0;  // its entry in the working list
  int port = 0;    // port index from 0
  bool enabled = false;
  std::uint32_t address = 0;  // reach address, first octet most significant
  int com_number = 0;         // 0 for a disabled port
  std::array<std::string, kComViewColumnCount> cells;
};

// The rows in row order (rows of a deleted server are left out).
std::vector<ComViewRow> BuildComViewRows(const commap::ComMappingLists& com, const core::MessageTexts& texts);

// "COM5" for an enabled port on COM5, "(Disabled)" otherwise.
std::string ComPortText(const core::MessageTexts& texts, const ComMapPort& port);

// Three-way compare of two rows for a column, before the sort direction:
// No by row number, IP Address by the address as a number, Port by port
// index, COM Port by COM number (a disabled port counts as 0), the other
// columns by their texts. Rows with equal keys are ordered by row number,
// so two different rows never compare equal.
int CompareComViewRows(const ComViewRow& a, const ComViewRow& b, int column);

}  // namespace lv::ui
