/*
 * Reads the test time factor from LV_TIME_SCALE on each call and applies it to wait lengths,
 * rounding down but never below 1 ms.
 */
#include "platform/time/time_constants.h"

#include <cstdlib>

namespace lv::timing {

double Scale() {
  const char* text = std::getenv("LV_TIME_SCALE");
  if (text == nullptr || *text == '\0') return 1.0;
  char* end = nullptr;
  double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(value > 0.0) || value > 1.0) return 1.0;
  return value;
}

Ms Scaled(Ms real) {
  // Zero and negative waits pass through unscaled.
  if (real.count() <= 0) return real;
  auto scaled = static_cast<long long>(static_cast<double>(real.count()) * Scale());
  return Ms(scaled < 1 ? 1 : scaled);
}

Ms Scaled(const TimeConstant& constant) { return Scaled(constant.real); }

}  // namespace lv::timing
