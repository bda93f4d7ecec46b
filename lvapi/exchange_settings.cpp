/*
 * Builds the default exchange settings from the shared time constants, scaled by the time profile.
 * Both sets send five times, and the search options keep the struct's default upgrade timeout.
 */
#include "lvapi/exchange_settings.h"

#include "platform/time/time_constants.h"

namespace lvapi {

namespace {
std::int32_t ScaledMs(const lv::timing::TimeConstant& constant) {
  return static_cast<std::int32_t>(lv::timing::Scaled(constant).count());
}
}  // namespace

ExchangeSettings DefaultSlotSettings() {
  ExchangeSettings settings;
  settings.timeout_ms = ScaledMs(lv::timing::kLvapiReplyTimeout);
  settings.retries = 5;
  settings.upgrade_timeout_ms = ScaledMs(lv::timing::kLvapiUpgradeTimeout);
  return settings;
}

ExchangeSettings DefaultSearchOptions() {
  ExchangeSettings options;
  options.timeout_ms = ScaledMs(lv::timing::kLvapiSearchWindow);
  options.retries = 5;
  return options;
}

}  // namespace lvapi
