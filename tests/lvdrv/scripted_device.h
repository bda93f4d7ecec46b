// A device server scripted by the test on devsim's channel server: it
// answers every command frame of one port as the protocol says (an
// acknowledgement, the line status, the answers of 47 and 53), and can
// echo the data channel. Every frame stays in the channel server's log
// for exact-byte assertions.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "devsim/channels/channel_server.h"

namespace lvdrvtest {

class ScriptedDevice {
 public:
  ScriptedDevice(devsim::channels::ChannelServer& server, int port) : server_(server), port_(port) {}
  ~ScriptedDevice() { Stop(); }

  std::uint16_t CommandPort() const { return static_cast<std::uint16_t>(965 + port_); }
  std::uint16_t DataPort() const { return static_cast<std::uint16_t>(949 + port_); }

  void Start();
  void Stop();
  // Echo every data chunk back on the data channel.
  std::atomic<bool> echo{false};
  // Answer commands (else the device stays silent on the command channel).
  std::atomic<bool> answer{true};
  // A command left unanswered while every other one is answered (-1: none).
  std::atomic<int> silent_to{-1};
  // The count the answer to 47 reports.
  std::atomic<std::uint16_t> out_queue{0};

  // An answer to 47: the count it reports, `delay` after the command.
  struct Answer47 {
    std::uint16_t count = 0;
    std::chrono::milliseconds delay{0};
  };
  // Answers to 47 go out in turn as scripted (the last one repeats);
  // without a script: `out_queue`, at once.
  void ScriptAnswers47(std::vector<Answer47> answers);

  // The command frames received so far, in order.
  std::vector<std::vector<std::uint8_t>> Commands() const;
  // Waits until `count` frames of command `cmd` came; false after `limit`.
  bool WaitForCommand(std::uint8_t cmd, std::size_t count, std::chrono::milliseconds limit) const;

 private:
  void Run();
  std::vector<std::uint8_t> Answer(const std::vector<std::uint8_t>& frame);

  struct Due {
    std::chrono::steady_clock::time_point at;
    std::vector<std::uint8_t> bytes;
  };

  devsim::channels::ChannelServer& server_;
  int port_;
  mutable std::mutex script_mutex_;
  std::vector<Answer47> answers47_;
  std::size_t answered47_ = 0;
  std::vector<Due> due_;  // the Run thread's own
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace lvdrvtest
