/*
 * Answers the OS family number: LV_OSCLASS when it is exactly one digit from 1 to 3, else 3,
 * cached after the first call.
 */
#include "platform/os/os_class.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace lv::os {
namespace {
std::atomic<int> g_cached{0};
}

int DetectOsClass() {
  const char* forced = std::getenv("LV_OSCLASS");
  if (forced != nullptr && std::strlen(forced) == 1 && forced[0] >= '1' && forced[0] <= '3') {
    return forced[0] - '0';
  }
  return 3;
}

int OsClass() {
  int value = g_cached.load(std::memory_order_acquire);
  // 0 means not yet detected.
  if (value == 0) {
    value = DetectOsClass();
    g_cached.store(value, std::memory_order_release);
  }
  return value;
}

void ResetOsClassForTests() { g_cached.store(0, std::memory_order_release); }

}  // namespace lv::os
