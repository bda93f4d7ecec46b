/*
 * Applies a test's fault rules to each frame a device server sends. The first rule that matches
 * the command, or names none, and still has uses left decides the outcome. It turns the frame into
 * timed pieces, nothing, or a session end. Coalesced frames wait in held_ and go out in front of
 * the next frame sent.
 */
#include "devsim/channels/channel_faults.h"

namespace devsim::channels {

void ChannelFaults::Add(FaultRule rule) { rules_.push_back(rule); }

void ChannelFaults::Clear() {
  rules_.clear();
  held_.clear();
}

FaultRule* ChannelFaults::Match(std::uint8_t command) {
  for (auto& rule : rules_) {
    // times 0 means the rule is spent, and a negative count never runs down.
    if (rule.times == 0) continue;
    if (rule.command && *rule.command != command) continue;
    if (rule.times > 0) --rule.times;
    return &rule;
  }
  return nullptr;
}

FaultedOutput ChannelFaults::Apply(std::uint8_t command, Bytes frame, std::chrono::steady_clock::time_point now) {
  FaultedOutput out;
  const FaultRule* rule = Match(command);
  if (rule != nullptr) {
    switch (rule->action) {
      case FaultAction::kOmit:
        return out;
      case FaultAction::kReset:
      case FaultAction::kClose:
        out.end = rule->action == FaultAction::kReset ? SessionEnd::kReset : SessionEnd::kClose;
        return out;
      case FaultAction::kCoalesce:
        held_.insert(held_.end(), frame.begin(), frame.end());
        return out;
      case FaultAction::kDelay:
      case FaultAction::kSplit:
        break;
    }
  }
  // Frames held back go out in front of this one, in the same piece.
  frame.insert(frame.begin(), held_.begin(), held_.end());
  held_.clear();
  if (rule == nullptr) {
    out.chunks.push_back({now, std::move(frame)});
  } else if (rule->action == FaultAction::kDelay) {
    out.chunks.push_back({now + rule->delay, std::move(frame)});
  } else {
    // Held bytes count toward split_at, which is clamped to the frame size. With split_at 1, a
    // 5-byte frame goes as 1 byte now and 4 after the delay.
    std::size_t at = std::min(rule->split_at, frame.size());
    out.chunks.push_back({now, Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(at))});
    out.chunks.push_back({now + rule->delay, Bytes(frame.begin() + static_cast<std::ptrdiff_t>(at), frame.end())});
  }
  return out;
}

}  // namespace devsim::channels
