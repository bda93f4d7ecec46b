/*
 * Runs a stream upload in four steps, each only after the previous one returned kOk: announce the
 * length, send the data in pieces as the socket becomes writable, wait for the device's reply to
 * its flash write, then read the final 4-byte reply. The TransferPacer is made after the
 * announcement. It carries the progress callback into both later phases, and its time-out count
 * spans the whole data phase.
 */
#include "lvapi/transfer/stream_upload.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "lvapi/session.h"
#include "lvapi/status.h"
#include "lvapi/transfer/transfer_progress.h"
#include "platform/os/clock.h"
#include "platform/time/time_constants.h"

namespace lvapi {

namespace {

constexpr std::size_t kFinalReply = 4;

int Announce(int fd, const ExchangeSettings& settings, const UploadPlan& plan) {
  SessionRequest announcement(plan.command, 8);
  const auto length = static_cast<std::uint32_t>(plan.length);
  for (std::size_t i = 0; i < 4; ++i) {
    // The length goes big-endian into bytes 4..7: 0x00012345 becomes 00 01 23 45.
    announcement.Byte(4 + i, static_cast<std::uint8_t>(length >> (8 * (3 - i))));
  }
  // From memory the device does not answer the announcement, so it is only sent and the data
  // follows at once.
  if (plan.from_memory) {
    const auto& bytes = announcement.Bytes();
    return SessionSend(fd, bytes.data(), bytes.size()) ? kOk : kSocketError;
  }
  std::uint8_t reply[kFinalReply];
  return SessionCommand(fd, settings, announcement, reply, sizeof reply);
}

// Phase 20: the data, piece by piece, each once the socket takes it.
int SendData(int fd, TransferPacer& pacer, const UploadPlan& plan, const UploadSource& source) {
  std::uint8_t piece[kUploadPiece];
  std::uint64_t sent = 0;
  while (sent < plan.length) {
    // Not exact: 350 of 1000 bytes reports 35 rounded down to 30.
    if (!pacer.Report(kPhaseData, ProgressPercent(sent, plan.length, plan.from_memory))) {
      return kCancelled;
    }
    const int ready = pacer.Wait(true);
    // A time-out that the pacer still allows loops back, so progress is reported again before the
    // next wait.
    if (ready == TransferPacer::kRetry) continue;
    if (ready != kOk) return ready;
    // A length of 600 goes as 256, 256 and 88 bytes.
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(kUploadPiece, plan.length - sent));
    if (!source(piece, size)) return kFileError;
    if (!SessionSend(fd, piece, size)) return kSocketError;
    sent += size;
  }
  return pacer.Report(kPhaseData, 100) ? kOk : kCancelled;
}

// Phase 40: the device writes its flash; its final reply ends the wait.
// The progress is the share of the upgrade timeout gone by.
int AwaitFlash(int fd, const ExchangeSettings& settings, const TransferPacer& pacer,
               bool exact) {
  // A negative upgrade timeout clamps to 0: the first pass reports 100, polls for 0 ms and returns
  // kTimeout unless the reply is already waiting.
  const std::uint64_t limit = static_cast<std::uint64_t>(std::max(0, settings.upgrade_timeout_ms));
  const auto slice = static_cast<std::uint64_t>(lv::timing::Scaled(lv::timing::kLvapiFlashPoll).count());
  const std::uint64_t start = lv::os::TickCount64();
  for (;;) {
    const std::uint64_t elapsed = lv::os::TickCount64() - start;
    if (!pacer.Report(kPhaseFlash, ProgressPercent(elapsed, limit, exact))) return kCancelled;
    const std::uint64_t left = elapsed >= limit ? 0 : limit - elapsed;
    // A poll rather than a sleep: the reply ends the wait as soon as it
    // comes, and the progress is still reported every slice.
    pollfd p{fd, POLLIN, 0};
    const int n = poll(&p, 1, static_cast<int>(std::min(slice, left)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return kSocketError;
    if (n > 0) break;
    // The clock is read again because a poll that used its whole slice may have crossed the limit.
    if (left == 0 || lv::os::TickCount64() - start >= limit) return kTimeout;
  }
  return pacer.Report(kPhaseFlash, 100) ? kOk : kCancelled;
}

}  // namespace

// A zero total reports 100 rather than dividing by zero; 455 of 1000 gives 45, or 40 when not
// exact.
std::int32_t ProgressPercent(std::uint64_t done, std::uint64_t all, bool exact) {
  if (all == 0 || done >= all) return 100;
  const auto percent = static_cast<std::int32_t>(done * 100 / all);
  return exact ? percent : percent / 10 * 10;
}

int StreamUpload(int fd, const ExchangeSettings& settings, const UploadPlan& plan,
                 const UploadSource& source) {
  int status = Announce(fd, settings, plan);
  if (status != kOk) return status;
  TransferPacer pacer(fd, settings, plan.command);
  status = SendData(fd, pacer, plan, source);
  if (status != kOk) return status;
  status = AwaitFlash(fd, settings, pacer, plan.from_memory);
  if (status != kOk) return status;
  std::uint8_t reply[kFinalReply];
  // The reply that ended the flash wait is read here, against the plan's command.
  return SessionReceive(fd, settings, plan.command, reply, sizeof reply);
}

}  // namespace lvapi
