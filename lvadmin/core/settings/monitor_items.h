// The monitor item tables: which columns the Server Monitor and the Port
// Monitor can show, and the item lists they start with.
//
// An item id names one column; its text is the "Column String" text of the
// column number. The tables' order is also the order in which the Monitor
// Settings dialog lists the items not selected.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace lv::core {

struct MonitorItem {
  std::int32_t id;
  std::int32_t column;  // "Column String" number of the column text
};

inline constexpr std::array<MonitorItem, 5> kSvrMonItemTable{{
    {0, 11}, {1, 13}, {2, 12}, {3, 15}, {4, 40}}};

inline constexpr std::array<MonitorItem, 15> kPortMonItemTable{{
    {0, 11}, {1, 13}, {2, 12}, {3, 25}, {4, 16}, {5, 15}, {6, 17}, {7, 18},
    {8, 19}, {9, 20}, {10, 21}, {11, 22}, {12, 23}, {13, 24}, {14, 40}}};

// Model, IP Address, MAC Address, Alive.
inline const std::vector<std::int32_t> kSvrMonDefaultItems{0, 2, 1, 3};
// Model, MAC Address, IP Address, Port, OP Mode, Alive.
inline const std::vector<std::int32_t> kPortMonDefaultItems{0, 2, 1, 3, 4, 5};

}  // namespace lv::core
