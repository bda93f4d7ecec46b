// The program-wide settings of the monitors and the IP Address Report.
//
// They live here from LoadSettings (main window shown) to SaveSettings
// (main window closed) and belong to the GUI thread, except the two
// alive-log switches, which device workers read when they log an alive
// change: those are atomics.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace lv::core {

inline constexpr std::int32_t kDefaultIpReportPort = 4002;
inline constexpr std::int32_t kIpReportPeriodMs = 500;
inline constexpr std::int32_t kDefaultMonitorPeriod = 3;  // seconds

struct ProgramSettings {
  std::int32_t IpReportPort = 0;
  std::int32_t IpReportPeriod = 0;  // ms; 500 at every load, never read back
  std::vector<std::int32_t> SvrMonItems;
  std::vector<std::int32_t> PortMonItems;
  std::vector<std::int32_t> SvrMonDefaultItems;
  std::vector<std::int32_t> PortMonDefaultItems;
  std::string MonMusicFile;
  bool MonEventWindow = false;
  bool MonMusic = false;
  bool SaveMonList = false;
  bool SavePortMonList = false;
  std::int32_t SvrMonPeriod = 0;   // seconds, as stored
  std::int32_t PortMonPeriod = 0;  // seconds, as stored
  std::atomic<bool> SvrMonAliveLog{false};
  std::atomic<bool> PortMonAliveLog{false};
};

// The interval a monitor timer uses for a stored period: the period in
// milliseconds, or 3 s when the period lies outside 1..86400 s (0 or less
// would spin, a large one would overflow when multiplied by 1000).
std::chrono::milliseconds MonitorTimerInterval(std::int32_t period_seconds);

// The settings of the program.
ProgramSettings& ProcessSettings();

}  // namespace lv::core
