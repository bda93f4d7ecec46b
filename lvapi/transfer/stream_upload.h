// The stream upload over an open session: the announcement with the total
// length, the data in sends of at most 256 bytes (phase 20), the wait
// while the device writes its flash, watched by the upgrade timeout
// (phase 40), and the final 4-byte reply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "lvapi/exchange_settings.h"

namespace lvapi {

inline constexpr std::size_t kUploadPiece = 256;
inline constexpr std::int32_t kPhaseData = 20;
inline constexpr std::int32_t kPhaseFlash = 40;

// Fills `to` with the next `size` bytes of the source; false when it
// cannot (the upload then ends before that piece is sent).
using UploadSource = std::function<bool(std::uint8_t* to, std::size_t size)>;

struct UploadPlan {
  std::uint8_t command = 0;
  std::uint64_t length = 0;
  // The upload from memory (command 11): the announcement is not answered
  // before the data, and the percentages are exact rather than in tens.
  bool from_memory = false;
};

// Runs the whole upload; an internal status.
int StreamUpload(int fd, const ExchangeSettings& settings, const UploadPlan& plan,
                 const UploadSource& source);

// The percentage of done out of all, rounded down to tens unless `exact`;
// 100 from all on.
std::int32_t ProgressPercent(std::uint64_t done, std::uint64_t all, bool exact);

}  // namespace lvapi
