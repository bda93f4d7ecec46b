#include "lvadmin/core/settings/program_settings.h"

#include "platform/time/time_constants.h"

namespace lv::core {

namespace {
constexpr std::int32_t kLongestMonitorPeriod = 86400;  // one day
}

std::chrono::milliseconds MonitorTimerInterval(std::int32_t period_seconds) {
  if (period_seconds < 1 || period_seconds > kLongestMonitorPeriod) {
    return lv::timing::kMonitorPeriodFallback.real;
  }
  return std::chrono::milliseconds(static_cast<std::int64_t>(period_seconds) * 1000);
}

ProgramSettings& ProcessSettings() {
  // Never destroyed: the device workers read the alive-log switches, and a
  // worker that missed its bound at program end may still do so.
  static ProgramSettings* settings = new ProgramSettings;
  return *settings;
}

}  // namespace lv::core
