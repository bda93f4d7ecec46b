// Fixed name tables shared by the views and dialogs: serial-parameter names
// by the index the COM Mapping view and the serial dialogs use, and the
// operating-mode names by mode id. These texts are never localised.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace lv::core {

inline constexpr std::array<std::string_view, 5> kParityNames = {"None", "Odd", "Even", "Mark",
                                                                 "Space"};
inline constexpr std::array<std::string_view, 3> kStopBitNames = {"1", "1.5", "2"};
inline constexpr std::array<std::string_view, 4> kFlowControlNames = {"None", "RTS/CTS",
                                                                      "XON/XOFF", "DTR/DSR"};

// Operating modes of a serial port.
inline constexpr std::uint32_t kModeVirtualCom = 2;
inline constexpr std::uint32_t kModeTcpServer = 10;
inline constexpr std::uint32_t kModeTcpClient = 13;
inline constexpr std::uint32_t kModeUdp = 14;

struct OpModeRow {
  std::uint32_t id;
  std::string_view name;  // at most 19 characters
};

inline constexpr std::array<OpModeRow, 4> kOpModeTable = {{
    {kModeVirtualCom, "Virtual COM Mode"},
    {kModeTcpServer, "TCP Server Mode"},
    {kModeTcpClient, "TCP Client Mode"},
    {kModeUdp, "UDP Mode"},
}};

// The name of the mode; "Unknown mode" for an id the table lacks.
std::string_view OpModeName(std::uint32_t mode_id);

// Bounded lookups: an index outside the table gives the empty text.
std::string_view ParityName(std::uint32_t index);
std::string_view StopBitName(std::uint32_t index);
std::string_view FlowControlName(std::uint32_t index);

}  // namespace lv::core
