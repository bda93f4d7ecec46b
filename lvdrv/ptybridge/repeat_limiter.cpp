/*
 * Says each keyed message once and only counts its repeats within the window; the entry for the
 * key, under mutex_, holds the window's start, the count and the newest text. The count is said by
 * Flush once the window is over, or by the next Say after it, before that Say's own message.
 */
#include "lvdrv/ptybridge/repeat_limiter.h"

#include <cstdio>

namespace lvdrv::ptybridge {

RepeatLimiter::RepeatLimiter(Clock::duration window, Output out) : window_(window), out_(std::move(out)) {
  if (!out_) {
    out_ = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  }
}

void RepeatLimiter::Say(const std::string& key, const std::string& text) {
  std::lock_guard lock(mutex_);
  const auto now = Clock::now();
  auto it = entries_.find(key);
  // A repeat within the window: the newest text is kept, so the count line shows the latest
  // wording.
  if (it != entries_.end() && now - it->second.since < window_) {
    ++it->second.repeats;
    it->second.last_text = text;
    return;
  }
  // The window is over: the old count goes out first, and the entry starts over with no repeats.
  if (it != entries_.end()) SayRepeats(it->second);
  entries_[key] = Entry{now, 0, text};
  out_(text);
}

void RepeatLimiter::SayOfPort(int com, const std::string& kind, const std::string& text) {
  const std::string port = "COM" + std::to_string(com);
  Say(port + " " + kind, "lvdrvd: " + port + ": " + text);
}

void RepeatLimiter::Flush(bool all) {
  std::lock_guard lock(mutex_);
  const auto now = Clock::now();
  for (auto it = entries_.begin(); it != entries_.end();) {
    Entry& entry = it->second;
    if (!all && now - entry.since < window_) {
      ++it;
      continue;
    }
    // An entry with no repeats is dropped; with `all` every entry is said and dropped.
    if (entry.repeats == 0 || all) {
      SayRepeats(entry);
      it = entries_.erase(it);
      continue;
    }
    // A new window starts with the count said: the next repeat is counted.
    SayRepeats(entry);
    entry.since = now;
    entry.repeats = 0;
    ++it;
  }
}

void RepeatLimiter::SayRepeats(const Entry& entry) {
  if (entry.repeats == 0) return;
  out_(entry.last_text + " (repeated " + GroupedNumber(entry.repeats) + (entry.repeats == 1 ? " time" : " times") +
       " in the last minute)");
}

std::string GroupedNumber(std::size_t number) {
  std::string digits = std::to_string(number);
  // 1234567 (seven digits) takes a comma at 4, then at 1: "1,234,567"; `at > 0` keeps "123456"
  // from getting a leading comma.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

}  // namespace lvdrv::ptybridge
