// The device side of the driver's command channel: frames are
// [command][n][n payload bytes], numbers little-endian. FrameReassembler
// cuts the TCP stream into frames however it was split or run together;
// HandleCommand applies one frame to the serial model and says what the
// server answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devsim/channels/serial_model.h"

namespace devsim::channels {

// Command numbers of the channel (driver to server unless noted).
enum Command : std::uint8_t {
  kSetLine = 16,
  kSetFlowControl = 17,
  kSetModemControl = 18,
  kLineStatus = 19,
  kFlush = 20,
  kSetBaudRate = 23,
  kSetXonXoff = 24,
  kBreakOn = 33,
  kBreakOff = 34,
  kEventReport = 38,  // server to driver
  kPoll = 39,         // server to driver
  kPollAnswer = 40,
  kPortInit = 44,
  kResendTimeout = 46,
  kWaitOutputQueue = 47,
  kTxFifo = 48,
  kDsrSensitivity = 50,
  kPretendXon = 51,
  kPretendXoff = 52,
  kCleanBufferStart = 53,
  kCleanBufferStop = 54,
};

class FrameReassembler {
 public:
  void Feed(const std::uint8_t* bytes, std::size_t count) { pending_.insert(pending_.end(), bytes, bytes + count); }
  // The next whole frame, if one has arrived.
  std::optional<Bytes> Next();
  void Clear() { pending_.clear(); }

 private:
  Bytes pending_;
};

// An answer that comes later: 47 when the output queue is empty or the
// time is up, 53 at once after the clean.
struct DeferredAnswer {
  std::uint8_t command = 0;
  ModelTime due{0};
};

struct CommandOutcome {
  std::string meaning;  // what the command did, for logs and tests
  Bytes reply;          // sent at once; empty: no reply
  std::optional<DeferredAnswer> deferred;
  bool report_follows = false;  // a 38 report follows the reply (after 44)
};

struct CommandContext {
  ModelTime now{0};
  bool supports_clean_buffer = true;  // commands 53 and 54
};

CommandOutcome HandleCommand(const Bytes& frame, SerialModel& model, const CommandContext& context);

// Frames the server sends.
Bytes Acknowledgement(std::uint8_t command);
Bytes LineStatusReply(std::uint8_t command, const ModemLines& lines);
Bytes OutputQueueAnswer(std::size_t queued);
Bytes CleanBufferAnswer(std::size_t transmit_queued, std::size_t receive_queued);
Bytes PollRequest(std::uint8_t byte);

// Report 38. b1: bit 5 "b2 holds the modem status", bits 0..4 parity,
// framing, overrun, queue overrun and break; b2: CTS 0x10, DSR 0x20,
// DCD 0x80, RI 0x40 with the change bits 0..3 (CTS, DSR, ring, DCD); b3:
// hold reasons and bit 7 "commands 53 and 54 are supported".
inline constexpr std::uint8_t kReportModemStatus = 0x20;
inline constexpr std::uint8_t kReportParity = 0x01;
inline constexpr std::uint8_t kReportFraming = 0x02;
inline constexpr std::uint8_t kReportOverrun = 0x04;
inline constexpr std::uint8_t kReportQueueOverrun = 0x08;
inline constexpr std::uint8_t kReportBreak = 0x10;
inline constexpr std::uint8_t kReportCleanBufferSupported = 0x80;
struct ModemChange {
  bool cts = false;
  bool dsr = false;
  bool ring = false;
  bool dcd = false;
};
std::uint8_t ModemStatusByte(const ModemLines& lines, const ModemChange& changed);
Bytes EventReport(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3);

}  // namespace devsim::channels
