// What the transfers share: the progress report that may cancel, and the
// wait for the socket whose time-outs are counted over the whole transfer.
#pragma once

#include <cstdint>

#include "lvapi/exchange_settings.h"

namespace lvapi {

class TransferPacer {
 public:
  TransferPacer(int fd, const ExchangeSettings& settings, std::uint8_t command)
      : fd_(fd), settings_(settings), command_(command) {}

  // Reports (command | 0x80000000, phase, percent); false when the caller
  // cancels.
  bool Report(std::int32_t phase, std::int32_t percent) const;
  // Waits for the socket to become writable (or readable) within the
  // slot's timeout. kOk when ready; kTimeout when this time-out had been
  // preceded by `retries` others in the transfer (the caller reports and
  // waits again otherwise: kRetry); kSocketError on a poll error.
  int Wait(bool for_write);

  static constexpr int kRetry = 2;

 private:
  int fd_;
  const ExchangeSettings& settings_;
  std::uint8_t command_;
  int timed_out_ = 0;
};

}  // namespace lvapi
