#include "lvapi/transfer/bulk_read.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "lvapi/session.h"
#include "lvapi/status.h"
#include "lvapi/transfer/stream_upload.h"
#include "lvapi/transfer/transfer_progress.h"

namespace lvapi {

namespace {

constexpr std::size_t kTotalReply = 8;

// Receives `count` bytes in pieces of at most `piece`; with `keep` false
// every piece lands at the start of `to` (dropped bytes). `received`
// counts on across calls for the percentage of the total.
int ReceiveRange(int fd, TransferPacer& pacer, std::uint8_t* to, std::uint64_t count,
                 std::size_t piece, bool keep, std::uint64_t total, std::uint64_t* received) {
  std::uint64_t got = 0;
  while (got < count) {
    if (!pacer.Report(kPhaseData, ProgressPercent(*received, total, true))) return kCancelled;
    const int ready = pacer.Wait(false);
    if (ready == TransferPacer::kRetry) continue;
    if (ready != kOk) return ready;
    // Never more than what is left: the buffer ends there.
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(piece, count - got));
    const ssize_t n = recv(fd, keep ? to + got : to, want, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return kSocketError;  // a closed session would otherwise spin here
    got += static_cast<std::uint64_t>(n);
    *received += static_cast<std::uint64_t>(n);
  }
  return kOk;
}

}  // namespace

int BulkRead(int fd, const ExchangeSettings& settings, std::uint8_t command, std::uint8_t* buffer,
             std::size_t size, std::uint32_t* total) {
  std::uint8_t reply[kTotalReply];
  int status = SessionCommand(fd, settings, SessionRequest(command, 4), reply, sizeof reply);
  if (status != kOk) return status;
  const std::uint32_t all = static_cast<std::uint32_t>(reply[4]) << 24 |
                            static_cast<std::uint32_t>(reply[5]) << 16 |
                            static_cast<std::uint32_t>(reply[6]) << 8 | reply[7];
  *total = all;
  TransferPacer pacer(fd, settings, command);
  std::uint64_t received = 0;
  const std::uint64_t kept = std::min<std::uint64_t>(all, size);
  status = ReceiveRange(fd, pacer, buffer, kept, kReadPiece, true, all, &received);
  if (status != kOk || all <= kept) return status;
  std::vector<std::uint8_t> scratch(kDropPiece);
  return ReceiveRange(fd, pacer, scratch.data(), all - kept, kDropPiece, false, all, &received);
}

}  // namespace lvapi
