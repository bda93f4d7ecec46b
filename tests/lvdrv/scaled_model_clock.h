// The emulated device's model time, running 1 / LV_TIME_SCALE times as fast
// as the steady clock, so that its line (a command 47 of 1000 ms, the
// output queue draining at its baud rate) keeps step with the driver's
// scaled waits.
#pragma once

#include <chrono>

#include "devsim/channels/serial_port.h"
#include "platform/time/time_constants.h"

namespace lvdrvtest {

inline devsim::channels::ModelClock ScaledModelClock() {
  const auto start = std::chrono::steady_clock::now();
  const double speed = 1.0 / lv::timing::Scale();
  return [start, speed] {
    return std::chrono::duration_cast<devsim::channels::ModelTime>((std::chrono::steady_clock::now() - start) *
                                                                   speed);
  };
}

}  // namespace lvdrvtest
