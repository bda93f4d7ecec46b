/*
 * Maps internal statuses to export results: 1 for success, a negative code for each listed
 * failure, and -1 for any other status.
 */
#include "lvapi/status.h"

namespace lvapi {

std::int32_t MapStatus(int status) {
  switch (status) {
    case kOk: return 1;
    case kTimeout: return -2;
    case kSocketError: return -3;
    case kCancelled: return -4;
    case kDeviceBadArg: return -5;
    case kDeviceFE: return -7;
    case kDeviceBadImage: return -9;
    case kNoSlot: return -10;
    default: return -1;
  }
}

}  // namespace lvapi
