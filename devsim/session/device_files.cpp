/*
 * Builds the byte images a simulated device serves for its bulk reads. These are fixed-size event
 * log entries, a starting log made by joining three of them, and a short text configuration that
 * names the device index.
 */
#include "devsim/session/device_files.h"

#include <cstring>
#include <string>

namespace devsim::session {

std::vector<std::uint8_t> LogEntry(std::uint16_t year, std::uint8_t month, std::uint8_t day,
                                   std::uint8_t hour, std::uint8_t minute, std::uint8_t code,
                                   const char* text) {
  std::vector<std::uint8_t> entry(kLogEntrySize, 0);
  // Year goes in little-endian: 2024 is 0x07E8, so byte 0 gets 0xE8 and byte 1 gets 0x07.
  entry[0] = static_cast<std::uint8_t>(year);
  entry[1] = static_cast<std::uint8_t>(year >> 8);
  entry[2] = month;
  entry[3] = day;
  entry[4] = hour;
  entry[5] = minute;
  entry[6] = 0;
  entry[7] = code;
  // At most 55 text bytes are copied (64 minus the 8-byte head minus 1), so the last byte of every
  // entry stays 0 and longer texts are cut short.
  std::memcpy(entry.data() + 8, text, strnlen(text, kLogEntrySize - 9));
  return entry;
}

std::vector<std::uint8_t> FactoryEventLog() {
  std::vector<std::uint8_t> log;
  for (const auto& entry : {LogEntry(2024, 3, 1, 8, 0, 1, "cold start"),
                            LogEntry(2024, 3, 1, 8, 5, 4, "address changed"),
                            LogEntry(2024, 3, 2, 17, 30, 2, "warm start")}) {
    log.insert(log.end(), entry.begin(), entry.end());
  }
  return log;
}

std::vector<std::uint8_t> FactoryUserConfig(int device) {
  const std::string text = "[program]\nname=loopback\ndevice=" + std::to_string(device) + "\n";
  return {text.begin(), text.end()};
}

}  // namespace devsim::session
