// Millisecond tick and sleep.
#pragma once

#include <cstdint>

namespace lv::os {

// Milliseconds since an arbitrary start, from a monotonic clock. Wraps like
// the 32-bit tick count callers expect; compare with unsigned subtraction.
std::uint32_t TickCount();

// Full 64-bit monotonic milliseconds, for code that must not wrap.
std::uint64_t TickCount64();

void SleepMs(std::uint32_t milliseconds);

}  // namespace lv::os
