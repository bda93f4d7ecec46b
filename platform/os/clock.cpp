/*
 * Millisecond ticks from steady_clock, plus a sleep; TickCount keeps the low 32 bits, wrapping
 * after about 49.7 days.
 */
#include "platform/os/clock.h"

#include <chrono>
#include <thread>

namespace lv::os {

std::uint64_t TickCount64() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint32_t TickCount() { return static_cast<std::uint32_t>(TickCount64()); }

void SleepMs(std::uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace lv::os
