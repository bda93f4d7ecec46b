// Faults a test can put on what an emulated device server sends on the
// command channel: replies delayed, omitted, split into pieces or run
// together with the next frame, and sessions ended with a reset or a
// close when a given command arrives.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "devsim/channels/serial_model.h"

namespace devsim::channels {

enum class FaultAction {
  kDelay,     // send the reply `delay` later
  kOmit,      // send no reply
  kSplit,     // send the first `split_at` bytes, then the rest `delay` later
  kCoalesce,  // hold the reply and send it in one piece with the next frame
  kReset,     // end both sessions of the port with a reset instead of replying
  kClose,     // end both sessions of the port with a FIN instead of replying
};

struct FaultRule {
  std::optional<std::uint8_t> command;  // the command whose reply it hits; none: every frame sent
  FaultAction action = FaultAction::kDelay;
  std::chrono::milliseconds delay{0};
  std::size_t split_at = 1;
  int times = -1;  // how many frames it hits; -1: all
};

// A piece of output with the time it is due (on the steady clock).
struct TimedChunk {
  std::chrono::steady_clock::time_point due;
  Bytes bytes;
};

enum class SessionEnd { kNone, kReset, kClose };

// What the faults make of one outgoing frame.
struct FaultedOutput {
  std::vector<TimedChunk> chunks;
  SessionEnd end = SessionEnd::kNone;
};

class ChannelFaults {
 public:
  void Add(FaultRule rule);
  void Clear();
  // `command`: the command the frame answers (or the frame's own number for
  // reports and polls).
  FaultedOutput Apply(std::uint8_t command, Bytes frame, std::chrono::steady_clock::time_point now);
  // Frames held for coalescing are dropped with the session.
  void ForgetHeld() { held_.clear(); }

 private:
  FaultRule* Match(std::uint8_t command);

  std::vector<FaultRule> rules_;
  Bytes held_;
};

}  // namespace devsim::channels
