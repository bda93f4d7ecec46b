// One modelled serial port of an emulated device server, shared between
// the channel server's thread (which feeds it the driver's bytes and sends
// what it produces) and a test (which watches the commands, drives the
// modem lines, injects line errors, breaks and polls, plays the far end of
// the line and puts faults on the replies).
//
// Data modes: loopback sends what the driver writes back to the driver
// once it has left the output queue; a scripted peer keeps what left the
// queue for the test (TakePeerData) and sends what the test pushes
// (PushPeerData) to the driver.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devsim/channels/channel_faults.h"
#include "devsim/channels/command_server.h"
#include "devsim/channels/serial_model.h"

namespace devsim::channels {

enum class DataMode { kLoopback, kScriptedPeer };

using ModelClock = std::function<ModelTime()>;

struct SerialOptions {
  DataMode mode = DataMode::kLoopback;
  // False: the output queue drains at once (bulk tests).
  bool paced = true;
  // Bytes the output queue holds; more stay in the driver's TCP stream.
  std::size_t output_limit = 4096;
  // Whether the port takes commands 53 and 54 (and says so in report 38).
  bool supports_clean_buffer = true;
  // Send a report 38 with the modem status right after answering 44, so
  // the driver learns the lines and whether 53 and 54 are there.
  bool report_after_init = true;
  // The model's time; empty: the steady clock.
  ModelClock clock;
  // Keep every command for Records() and the waits on them (tests). A
  // long-running program turns this off, so nothing grows with the traffic.
  bool record_commands = true;
};

// One command as the port understood it, with the settings after it.
struct CommandRecord {
  Bytes frame;
  std::string meaning;
  SerialSettings after;
};

class SerialPort {
 public:
  SerialPort(int number, SerialOptions options, std::function<void()> wake);
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  int Number() const { return number_; }

  // --- for tests ---
  SerialSettings Settings() const;
  std::size_t OutputQueued() const;
  std::size_t ReceiveQueued() const;
  std::vector<CommandRecord> Records() const;
  // Waits until a record matches; false when the limit passed.
  bool WaitForRecord(const std::function<bool(const CommandRecord&)>& match, std::chrono::milliseconds limit) const;
  bool WaitForCommand(std::uint8_t command, std::chrono::milliseconds limit) const;

  // Drive the inputs of the port; each sends a report 38 when the command
  // channel is connected (false otherwise). Changed lines set their
  // change bits.
  bool SetModemLines(const ModemLines& lines);
  // `errors`: report bits kReportParity .. kReportBreak.
  bool InjectLineErrors(std::uint8_t errors);
  bool InjectBreak() { return InjectLineErrors(kReportBreak); }
  // Report 38 with these bytes as they stand.
  bool SendReport(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3);
  // Poll 39 carrying `byte`; the driver answers with 40 and the byte.
  bool SendPoll(std::uint8_t byte);
  // Bytes sent as they stand (e.g. unknown or malformed frames).
  bool SendRaw(const Bytes& bytes);

  // Scripted peer: bytes arriving from the line for the driver, and what
  // left on the line so far.
  void PushPeerData(const Bytes& bytes);
  Bytes TakePeerData();
  bool WaitForPeerData(std::size_t count, std::chrono::milliseconds limit) const;

  void AddFault(const FaultRule& rule);
  void ClearFaults();

  // --- for the channel server's thread ---
  void SetCommandConnected(bool connected);
  void OnCommandBytes(const std::uint8_t* bytes, std::size_t count);
  std::size_t OutputRoom() const;
  void OnDriverData(const std::uint8_t* bytes, std::size_t count);
  // Advances the line to the model's now and answers what fell due.
  void Tick();
  // Command output due by now, in order.
  std::vector<Bytes> TakeDueCommandOutput(std::chrono::steady_clock::time_point now);
  SessionEnd TakeSessionEnd();
  Bytes PeekToDriver(std::size_t max) const;
  void ConsumeToDriver(std::size_t count);
  bool Busy() const;

 private:
  ModelTime Now() const;
  bool EmitLocked(std::uint8_t command, Bytes frame);
  bool ReportLocked(std::uint8_t b1, std::uint8_t b2);
  void HandleFrameLocked(const Bytes& frame);
  void AnswerDueLocked(ModelTime now);

  const int number_;
  const SerialOptions options_;
  const std::function<void()> wake_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  SerialModel model_;
  FrameReassembler reassembler_;
  ChannelFaults faults_;
  bool connected_ = false;
  std::vector<CommandRecord> records_;
  std::vector<DeferredAnswer> deferred_;
  std::vector<TimedChunk> outgoing_;
  SessionEnd end_ = SessionEnd::kNone;
  std::optional<std::uint8_t> last_poll_;
  Bytes peer_received_;
};

}  // namespace devsim::channels
