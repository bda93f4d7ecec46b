/*
 * Turns the driver's command frames into changes to a serial model and into the answers the device
 * sends back. HandleCommand first drops unknown commands and wrong payload lengths without an
 * answer, then dispatches: simple setters write SerialSettings in place, while helpers handle port
 * init, flow control, flushes and clean-buffer commands. Each path returns a CommandOutcome with a
 * description, an immediate reply, an optional deferred answer (47 or 53) and, for port init only,
 * the flag that a report 38 follows. FrameReassembler::Next cuts whole frames from the bytes fed
 * to it, and the remaining free functions build the frames the server sends.
 */
#include "devsim/channels/command_server.h"

#include <algorithm>
#include <cstdio>

namespace devsim::channels {
namespace {

// Reads a little-endian 16-bit value, so the bytes 0x34 0x12 give 0x1234; the caller must make
// sure that both bytes exist.
std::uint16_t Word(const Bytes& frame, std::size_t at) {
  return static_cast<std::uint16_t>(frame[at] | frame[at + 1] << 8);
}

// Reads a little-endian 32-bit value; HandleCommand's length check guarantees the bytes, e.g.
// command 53 has a 5-byte payload, so its frame is 7 bytes long and bytes 3..6 are present.
std::uint32_t DoubleWord(const Bytes& frame, std::size_t at) {
  return static_cast<std::uint32_t>(frame[at]) | static_cast<std::uint32_t>(frame[at + 1]) << 8 |
         static_cast<std::uint32_t>(frame[at + 2]) << 16 | static_cast<std::uint32_t>(frame[at + 3]) << 24;
}

const char* OnOff(bool on) { return on ? "on" : "off"; }

// BaudRateOfIndex returning 0 is taken to mean the index is not in the table; index 255 is
// described separately because its rate comes in a later command.
std::string BaudText(std::uint8_t index) {
  if (index == kUserDefinedBaudIndex) return "index 255 (rate follows)";
  std::uint32_t rate = BaudRateOfIndex(index);
  if (rate == 0) return "index " + std::to_string(index) + " (not in the table)";
  return "index " + std::to_string(index) + " (" + std::to_string(rate) + ")";
}

// A baud index outside the table leaves the rate as it was: the device
// cannot guess one.
void ApplyBaudIndex(SerialSettings& settings, std::uint8_t index) {
  settings.baud_index = index;
  if (std::uint32_t rate = BaudRateOfIndex(index); rate != 0) settings.baud_rate = rate;
}

std::string LineText(std::uint8_t line) {
  // Eight bytes hold "0x", two hex digits and the terminating zero.
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", line);
  return std::string(hex) + " (" + DecodeLineByte(line).Text() + ")";
}

std::string ModemText(const SerialSettings& settings) {
  return std::string("DTR ") + OnOff(settings.dtr) + ", RTS " + OnOff(settings.rts);
}

std::string HandflowText(const Handflow& flow) {
  return std::string("CTS handshake ") + OnOff(flow.cts_handshake) + ", DSR handshake " + OnOff(flow.dsr_handshake) +
         ", RTS handshake " + OnOff(flow.rts_handshake) + ", DTR handshake " + OnOff(flow.dtr_handshake) +
         ", XON/XOFF out " + OnOff(flow.auto_transmit) + ", XON/XOFF in " + OnOff(flow.auto_receive);
}

CommandOutcome Acked(std::uint8_t command, std::string meaning) { return {std::move(meaning), Acknowledgement(command), {}, false}; }

CommandOutcome Unanswered(std::string meaning) { return {std::move(meaning), {}, {}, false}; }

// Payload layout: baud index, line byte, DTR, RTS, CTS handshake, RTS handshake, XON/XOFF out,
// XON/XOFF in, then the host name to the end of the frame, which may be empty. HandleCommand has
// already checked for at least 8 payload bytes, so bytes 2..9 exist. The reply is a line-status
// frame under command 44, and report_follows is set.
CommandOutcome PortInit(const Bytes& frame, SerialSettings& settings) {
  ApplyBaudIndex(settings, frame[2]);
  settings.line_byte = frame[3];
  settings.dtr = frame[4] != 0;
  settings.rts = frame[5] != 0;
  settings.handflow.cts_handshake = frame[6] != 0;
  settings.handflow.rts_handshake = frame[7] != 0;
  settings.handflow.auto_transmit = frame[8] != 0;
  settings.handflow.auto_receive = frame[9] != 0;
  // The init frame carries no DSR or DTR handshake: the port starts without.
  settings.handflow.dsr_handshake = false;
  settings.handflow.dtr_handshake = false;
  settings.host_name.assign(frame.begin() + 10, frame.end());
  std::string meaning = "port init: baud " + BaudText(frame[2]) + ", line " + LineText(frame[3]) + ", " +
                        ModemText(settings) + ", " + HandflowText(settings.handflow) + ", host \"" +
                        settings.host_name + "\"";
  return {meaning, LineStatusReply(kPortInit, settings.lines), {}, true};
}

CommandOutcome FlowControl(const Bytes& frame, SerialSettings& settings) {
  Handflow& flow = settings.handflow;
  // Payload byte 0 holds the input handshakes (bit 0 CTS, bit 1 DSR), and byte 1 holds the output
  // ones (bit 0 RTS, bit 1 DTR).
  flow.cts_handshake = (frame[2] & 0x01) != 0;
  flow.dsr_handshake = (frame[2] & 0x02) != 0;
  flow.rts_handshake = (frame[3] & 0x01) != 0;
  flow.dtr_handshake = (frame[3] & 0x02) != 0;
  flow.auto_transmit = frame[4] != 0;
  flow.auto_receive = frame[5] != 0;
  return Acked(kSetFlowControl, "flow control: " + HandflowText(flow));
}

// Selector 0 flushes receive, 1 flushes transmit and 2 flushes both, because 2 passes both tests
// below. A selector above 2 flushes nothing and gets no answer, and that check also keeps the
// index into names within its three entries.
CommandOutcome Flush(const Bytes& frame, SerialModel& model) {
  std::uint8_t which = frame[2];
  if (which > 2) return Unanswered("flush with unknown selector " + std::to_string(which));
  if (which != 1) model.FlushReceive();
  if (which != 0) model.FlushOutput();
  const char* names[] = {"receive buffer", "transmit buffer", "both buffers"};
  return Acked(kFlush, std::string("flush ") + names[which]);
}

// Only a selector of exactly 1 means transmit; any other value cleans the receive side. The
// millisecond count at bytes 3..6 is only logged. The deferred answer is due at context.now, so it
// is ready at once. Without support, nothing changes and no answer is sent.
CommandOutcome CleanBufferStart(const Bytes& frame, SerialModel& model, const CommandContext& context) {
  if (!context.supports_clean_buffer) return Unanswered("clean buffer start: not supported, no answer");
  bool transmit = frame[2] == 1;
  if (transmit) {
    model.FlushOutput();
    model.Settings().cleaning_transmit = true;
  } else {
    model.FlushReceive();
    model.Settings().cleaning_receive = true;
  }
  std::string meaning = std::string("clean buffer start: ") + (transmit ? "transmit" : "receive") + ", " +
                        std::to_string(DoubleWord(frame, 3)) + " ms";
  return {meaning, {}, DeferredAnswer{kCleanBufferStart, context.now}, false};
}

CommandOutcome CleanBufferStop(SerialModel& model, const CommandContext& context) {
  if (!context.supports_clean_buffer) return Unanswered("clean buffer stop: not supported, no answer");
  model.Settings().cleaning_transmit = false;
  model.Settings().cleaning_receive = false;
  return Acked(kCleanBufferStop, "clean buffer stop");
}

// The payload length each command must have; -1: 8 or more (44).
int PayloadLength(std::uint8_t command) {
  switch (command) {
    case kSetLine: case kSetModemControl: case kSetXonXoff: case kResendTimeout: return 2;
    case kSetFlowControl: case kSetBaudRate: case kWaitOutputQueue: return 4;
    case kFlush: case kPollAnswer: case kTxFifo: case kDsrSensitivity: return 1;
    case kCleanBufferStart: return 5;
    case kPortInit: return -1;
    default: return 0;
  }
}

// Commands 38 and 39 only go from server to driver, so a frame carrying them is treated as
// unknown.
bool KnownCommand(std::uint8_t command) {
  switch (command) {
    case kSetLine: case kSetFlowControl: case kSetModemControl: case kLineStatus: case kFlush: case kSetBaudRate:
    case kSetXonXoff: case kBreakOn: case kBreakOff: case kPollAnswer: case kPortInit: case kResendTimeout:
    case kWaitOutputQueue: case kTxFifo: case kDsrSensitivity: case kPretendXon: case kPretendXoff:
    case kCleanBufferStart: case kCleanBufferStop:
      return true;
    default:
      return false;
  }
}

}  // namespace

// A frame is taken only when its two header bytes and all n payload bytes are there. For example,
// with [19,0,20,1] pending, this returns [19,0] and keeps [20,1] until the flush selector arrives.
std::optional<Bytes> FrameReassembler::Next() {
  if (pending_.size() < 2 || pending_.size() < 2u + pending_[1]) return std::nullopt;
  auto end = pending_.begin() + 2 + pending_[1];
  Bytes frame(pending_.begin(), end);
  pending_.erase(pending_.begin(), end);
  return frame;
}

Bytes Acknowledgement(std::uint8_t command) { return {command, 'O', 'K'}; }

Bytes LineStatusReply(std::uint8_t command, const ModemLines& lines) {
  return {command, 3, static_cast<std::uint8_t>(lines.dsr), static_cast<std::uint8_t>(lines.cts),
          static_cast<std::uint8_t>(lines.dcd)};
}

Bytes OutputQueueAnswer(std::size_t queued) {
  // The count is capped at 0xFFFF and sent low byte first, so 300 queued bytes give
  // [47,2,0x2C,0x01].
  auto count = static_cast<std::uint16_t>(std::min<std::size_t>(queued, 0xFFFF));
  return {kWaitOutputQueue, 2, static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8)};
}

Bytes CleanBufferAnswer(std::size_t transmit_queued, std::size_t receive_queued) {
  // Each queue count is capped at 0xFFFF on its own, and the transmit count comes before the
  // receive count.
  auto tx = static_cast<std::uint16_t>(std::min<std::size_t>(transmit_queued, 0xFFFF));
  auto rx = static_cast<std::uint16_t>(std::min<std::size_t>(receive_queued, 0xFFFF));
  return {kCleanBufferStart, 4, static_cast<std::uint8_t>(tx), static_cast<std::uint8_t>(tx >> 8),
          static_cast<std::uint8_t>(rx), static_cast<std::uint8_t>(rx >> 8)};
}

Bytes PollRequest(std::uint8_t byte) { return {kPoll, 1, byte}; }

std::uint8_t ModemStatusByte(const ModemLines& lines, const ModemChange& changed) {
  // Current line states go in the high nibble and change flags in the low nibble; for example, CTS
  // on and changed with DSR on gives 0x10|0x20|0x01 = 0x31.
  return static_cast<std::uint8_t>((lines.cts ? 0x10 : 0) | (lines.dsr ? 0x20 : 0) | (lines.ring ? 0x40 : 0) |
                                   (lines.dcd ? 0x80 : 0) | (changed.cts ? 0x01 : 0) | (changed.dsr ? 0x02 : 0) |
                                   (changed.ring ? 0x04 : 0) | (changed.dcd ? 0x08 : 0));
}

// Report 38 is four bytes with no length byte of its own: the driver
// knows its size from the command number.
Bytes EventReport(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) { return {kEventReport, b1, b2, b3}; }

// The frame must hold at least its two header bytes. For frames from FrameReassembler, length
// equals frame[1]. A mismatch changes nothing, so [20,2,0,0] (a flush with 2 payload bytes instead
// of 1) gets no answer.
CommandOutcome HandleCommand(const Bytes& frame, SerialModel& model, const CommandContext& context) {
  const std::uint8_t command = frame[0];
  const std::size_t length = frame.size() - 2;
  if (!KnownCommand(command)) return Unanswered("unknown command " + std::to_string(command) + ", no answer");
  int wanted = PayloadLength(command);
  if (wanted >= 0 ? length != static_cast<std::size_t>(wanted) : length < 8) {
    return Unanswered("command " + std::to_string(command) + " with a payload of " + std::to_string(length) +
                      " bytes, no answer");
  }
  SerialSettings& settings = model.Settings();
  switch (command) {
    case kSetLine:
      ApplyBaudIndex(settings, frame[2]);
      settings.line_byte = frame[3];
      return Acked(command, "set baud " + BaudText(frame[2]) + ", line " + LineText(frame[3]));
    case kSetFlowControl:
      return FlowControl(frame, settings);
    case kSetModemControl:
      settings.dtr = frame[2] != 0;
      settings.rts = frame[3] != 0;
      return Acked(command, "modem lines: " + ModemText(settings));
    case kLineStatus:
      return {"line status query", LineStatusReply(command, settings.lines), {}, false};
    case kFlush:
      return Flush(frame, model);
    case kSetBaudRate:
      // A zero rate is refused with no answer and leaves the previous rate in place.
      if (DoubleWord(frame, 2) == 0) return Unanswered("set baud rate 0, no answer");
      settings.baud_rate = DoubleWord(frame, 2);
      return Acked(command, "set baud rate " + std::to_string(settings.baud_rate));
    case kSetXonXoff:
      settings.xon = frame[2];
      settings.xoff = frame[3];
      return Acked(command, "XON " + std::to_string(frame[2]) + ", XOFF " + std::to_string(frame[3]));
    case kBreakOn:
    case kBreakOff:
      settings.break_on = command == kBreakOn;
      return Acked(command, std::string("break ") + OnOff(settings.break_on));
    // The driver's answer to a poll is only logged; the device sends nothing back.
    case kPollAnswer:
      return Unanswered("poll answer " + std::to_string(frame[2]));
    case kPortInit:
      return PortInit(frame, settings);
    case kResendTimeout:
      settings.resent_timeout = Word(frame, 2);
      return Acked(command, "resend timeout " + std::to_string(settings.resent_timeout));
    case kWaitOutputQueue: {
      // The deadline is counted from context.now, so 500 ms given at time t makes the answer due
      // at t + 500 ms.
      std::uint32_t ms = DoubleWord(frame, 2);
      return {"wait for the output queue, " + std::to_string(ms) + " ms", {},
              DeferredAnswer{command, context.now + std::chrono::milliseconds(ms)}, false};
    }
    case kTxFifo:
      settings.tx_fifo = frame[2];
      return Acked(command, "transmit FIFO " + std::to_string(frame[2]));
    case kDsrSensitivity:
      settings.dsr_sensitivity = frame[2] != 0;
      return Acked(command, std::string("DSR sensitivity ") + OnOff(settings.dsr_sensitivity));
    case kPretendXon:
    case kPretendXoff:
      settings.pretend_xoff = command == kPretendXoff;
      return Acked(command, command == kPretendXoff ? "act as if XOFF was received" : "act as if XON was received");
    case kCleanBufferStart:
      return CleanBufferStart(frame, model, context);
    case kCleanBufferStop:
      return CleanBufferStop(model, context);
    // KnownCommand lets through only commands that have a case above, so this branch is never
    // reached.
    default:
      return Unanswered("unknown command");
  }
}

}  // namespace devsim::channels
