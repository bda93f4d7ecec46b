// What a device keeps beside its settings for the transfers: its event log
// (64-byte entries) and its user program's configuration.
#pragma once

#include <cstdint>
#include <vector>

namespace devsim::session {

inline constexpr std::size_t kLogEntrySize = 64;

// One log entry: year (little-endian), month, day, hour, minute, byte 6,
// event code, then a free text.
std::vector<std::uint8_t> LogEntry(std::uint16_t year, std::uint8_t month, std::uint8_t day,
                                   std::uint8_t hour, std::uint8_t minute, std::uint8_t code,
                                   const char* text);

// The log a device starts with: a cold start, an address change and a
// warm start.
std::vector<std::uint8_t> FactoryEventLog();

// The configuration a device's user program starts with.
std::vector<std::uint8_t> FactoryUserConfig(int device);

}  // namespace devsim::session
