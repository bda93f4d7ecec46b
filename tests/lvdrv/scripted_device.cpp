/*
 * Runs a scripted device on its own thread. Run polls the channel server's event log, answers each
 * new command frame of its port through Answer, echoes data chunks when `echo` is set, and sends
 * queued answers to 47 once they are due. Tests set the public atomics and ScriptAnswers47, then
 * read what arrived through Commands or WaitForCommand. Nothing is answered before Start, and Stop
 * joins the thread, which the destructor also does.
 */
#include "tests/lvdrv/scripted_device.h"

#include <algorithm>

namespace lvdrvtest {

using devsim::channels::ChannelEvent;
using devsim::channels::ChannelEventKind;

void ScriptedDevice::Start() {
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
}

void ScriptedDevice::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

// Resetting the index makes a new script start again from its first answer.
void ScriptedDevice::ScriptAnswers47(std::vector<Answer47> answers) {
  std::lock_guard lock(script_mutex_);
  answers47_ = std::move(answers);
  answered47_ = 0;
}

std::vector<std::uint8_t> ScriptedDevice::Answer(const std::vector<std::uint8_t>& frame) {
  const std::uint8_t cmd = frame[0];
  switch (cmd) {
    case 19:
    case 44:
      return {cmd, 3, 1, 1, 0};
    case 40:
      return {};
    case 47: {
      std::uint16_t count = out_queue.load();
      std::lock_guard lock(script_mutex_);
      if (!answers47_.empty()) {
        // The index stops at the last entry: with answers {A, B}, the third and every later
        // command 47 get B.
        const Answer47 scripted = answers47_[std::min(answered47_++, answers47_.size() - 1)];
        count = scripted.count;
        // The answer is queued rather than sent, and Run sends it on its first pass after the
        // delay, so even a zero delay goes out on a later pass.
        due_.push_back({std::chrono::steady_clock::now() + scripted.delay,
                        {47, 2, static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8)}});
        return {};
      }
      return {47, 2, static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8)};
    }
    case 53:
      return {53, 4, 0, 0, 0, 0};
    default:
      return {cmd, 'O', 'K'};
  }
}

void ScriptedDevice::Run() {
  std::size_t seen = 0;
  while (!stop_) {
    // The predicate never matches, so the call only serves as a short pause between passes.
    server_.WaitFor([](const ChannelEvent&) { return false; }, std::chrono::milliseconds(2));
    for (auto it = due_.begin(); it != due_.end();) {
      if (it->at > std::chrono::steady_clock::now()) {
        ++it;
        continue;
      }
      server_.Send(CommandPort(), it->bytes);
      it = due_.erase(it);
    }
    auto events = server_.Events();
    // `seen` counts the log entries already handled, so each frame is answered or echoed once even
    // though Events hands back the whole log on every pass.
    for (; seen < events.size(); ++seen) {
      const ChannelEvent& event = events[seen];
      // silent_to of -1 never equals a byte value of 0 to 255, so by default no command is left
      // unanswered.
      if (event.kind == ChannelEventKind::kCommandFrame && event.port == CommandPort() && answer &&
          event.bytes[0] != silent_to) {
        auto reply = Answer(event.bytes);
        if (!reply.empty()) server_.Send(CommandPort(), reply);
      } else if (event.kind == ChannelEventKind::kData && event.port == DataPort() && echo) {
        server_.Send(DataPort(), event.bytes);
      }
    }
  }
}

std::vector<std::vector<std::uint8_t>> ScriptedDevice::Commands() const {
  std::vector<std::vector<std::uint8_t>> frames;
  for (const auto& event : server_.Events()) {
    if (event.kind == ChannelEventKind::kCommandFrame && event.port == CommandPort()) frames.push_back(event.bytes);
  }
  return frames;
}

bool ScriptedDevice::WaitForCommand(std::uint8_t cmd, std::size_t count, std::chrono::milliseconds limit) const {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    std::size_t found = 0;
    // Every pass rescans the whole log, so frames that arrived before the call count too.
    for (const auto& frame : Commands()) found += frame[0] == cmd ? 1 : 0;
    if (found >= count) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace lvdrvtest
