// lvdrvd's standard error for messages that may come again and again (a
// program reopening a port whose device refuses, say): a message is said
// once, its repeats within the window are only counted, and when the
// window is over their number is said once:
//
//   lvdrvd: COM3: ... is hung up (repeated 1,234 times in the last minute)
//
// Messages are told apart by a key the caller gives (the port and the
// kind of message, without what changes each time, like a pty's name).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace lvdrv::ptybridge {

class RepeatLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  using Output = std::function<void(const std::string& line)>;

  // `window`: the time a message is said at most once in. `out`: where
  // lines go (default: standard error, with a line end).
  explicit RepeatLimiter(Clock::duration window, Output out = {});

  // Says `text` now unless `key` was said within the window; then counts it.
  void Say(const std::string& key, const std::string& text);
  // A port's message, "lvdrvd: COMn: <text>", told apart by the port and
  // `kind`.
  void SayOfPort(int com, const std::string& kind, const std::string& text);
  // Says the count of every window that is over (all of them with `all`,
  // as at the end); call it now and then.
  void Flush(bool all = false);

 private:
  struct Entry {
    Clock::time_point since;
    std::size_t repeats = 0;
    std::string last_text;
  };
  // Says how often the entry's message came again; under mutex_.
  void SayRepeats(const Entry& entry);

  const Clock::duration window_;
  Output out_;
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

// 1234567 as "1,234,567".
std::string GroupedNumber(std::size_t number);

}  // namespace lvdrv::ptybridge
