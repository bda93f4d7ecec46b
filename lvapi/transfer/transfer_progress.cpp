/*
 * Reports progress through the settings' callback, or always continues when there is none. Also
 * waits on the socket, counting every time-out of the pacer's life in one counter that a
 * successful wait never resets.
 */
#include "lvapi/transfer/transfer_progress.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "lvapi/status.h"

namespace lvapi {

bool TransferPacer::Report(std::int32_t phase, std::int32_t percent) const {
  if (settings_.progress == nullptr) return true;
  // Command 11 becomes 0x8000000B, a negative int32.
  const auto code = static_cast<std::int32_t>(command_ | 0x80000000u);
  return settings_.progress(code, phase, percent, settings_.user) != 0;
}

int TransferPacer::Wait(bool for_write) {
  for (;;) {
    pollfd p{fd_, static_cast<short>(for_write ? POLLOUT : POLLIN), 0};
    const int n = poll(&p, 1, std::max(0, settings_.timeout_ms));
    if (n > 0) return kOk;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return kSocketError;
    // With retries 2, the first two time-outs give kRetry and the third gives kTimeout.
    return timed_out_++ >= settings_.retries ? kTimeout : kRetry;
  }
}

}  // namespace lvapi
