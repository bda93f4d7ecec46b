// Codes of the driver's entries in the system error log.
#pragma once

#include <cstdint>
#include <string>

namespace lvdrv {

inline constexpr std::uint32_t kEventNoTransport = 0xE0070001;        // the driver does not load
inline constexpr std::uint32_t kEventStarted = 0x60070010;            // insertion "Ver 1.0"
inline constexpr std::uint32_t kEventPortNotMade = 0xE0070005;        // COM name
inline constexpr std::uint32_t kEventRegistryNoMemory = 0xE0070006;   //
inline constexpr std::uint32_t kEventRegistryUnreadable = 0xE0070007; //
inline constexpr std::uint32_t kEventComTwice = 0xA0070008;           // COM name
inline constexpr std::uint32_t kEventPortRemoved = 0x60070012;        // COM name
inline constexpr std::uint32_t kEventLinkLost = 0xA0070013;           // COM name
inline constexpr std::uint32_t kEventLinkBack = 0x60070014;           // COM name
inline constexpr std::uint32_t kEventCloseDropped = 0xA0070015;       // COM name
inline constexpr const char* kStartedInsertion = "Ver 1.0";

// The port-added code for the classical-mode bit, the FIFO-disabled bit
// and whether sessions recover.
constexpr std::uint32_t PortAddedEvent(bool classical, bool fifo_disabled, bool recovery) {
  constexpr std::uint32_t codes[2][2][2] = {
      // recovery off: {mode 0: fifo 0, fifo 1}, {mode 1: fifo 0, fifo 1}
      {{0x60070004, 0x6007000A}, {0x60070009, 0x6007000B}},
      {{0x6007000C, 0x6007000E}, {0x6007000D, 0x6007000F}},
  };
  return codes[recovery ? 1 : 0][classical ? 1 : 0][fifo_disabled ? 1 : 0];
}

// The message of an entry, for the log file.
std::string EventMessage(std::uint32_t code, const std::string& insertion);

}  // namespace lvdrv
