// The command connection's receive side: frames from the server.
#include <cstdio>

#include "lvdrv/link/link.h"
#include "lvdrv/main/driver.h"
#include "lvdrv/serial/serial.h"
#include "lvdrv/sio/commands.h"

namespace lvdrv::sio {
using serial::CommandState;
namespace {

using namespace serial;

std::uint16_t U16(const std::vector<std::uint8_t>& frame, std::size_t at) {
  return static_cast<std::uint16_t>(frame[at] | frame[at + 1] << 8);
}

// Report 38: modem status, line errors, hold reasons, wait events and the
// support of commands 53 and 54.
// True when the report brought line errors under the handshake's
// error-abort bit: the caller then ends every read and write.
bool HandleReport(PortExtension& port, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, Completions& done) {
  SerialState& state = port.serial;
  state.command.supports_clean = (b3 & 0x80) != 0;
  DWORD events = 0;
  if ((b1 & 0x20) != 0) {
    state.modem_status = static_cast<BYTE>(b2 & (kModemCts | kModemDsr | kModemDcd));
    if ((b2 & 0x01) != 0) events |= EV_CTS;
    if ((b2 & 0x02) != 0) events |= EV_DSR;
    if ((b2 & 0x04) != 0) events |= EV_RING;
    if ((b2 & 0x08) != 0) events |= EV_RLSD;
  }
  static constexpr DWORD kErrorFlags[5] = {SERIAL_ERROR_PARITY, SERIAL_ERROR_FRAMING, SERIAL_ERROR_OVERRUN,
                                           SERIAL_ERROR_QUEUEOVERRUN, SERIAL_ERROR_BREAK};
  for (int bit = 0; bit < 5; ++bit) {
    if ((b1 & (1 << bit)) != 0) state.errors |= kErrorFlags[bit];
  }
  // Counters of GET_STATS: frame, serial overrun, buffer overrun, parity.
  if ((b1 & 0x02) != 0) ++state.stats[2];
  if ((b1 & 0x04) != 0) ++state.stats[3];
  if ((b1 & 0x08) != 0) ++state.stats[4];
  if ((b1 & 0x01) != 0) ++state.stats[5];
  if ((b1 & 0x0F) != 0) events |= EV_ERR;
  if ((b1 & 0x10) != 0) events |= EV_BREAK;
  state.hold_reasons = b3 & 0x1F;
  RaiseEventsLocked(port, events, done);
  return (b1 & 0x1F) != 0 && (state.handflow.control_handshake & SERIAL_ERROR_ABORT) != 0;
}

}  // namespace

void SioHandleFrame(PortExtension& port, const std::vector<std::uint8_t>& frame) {
  Completions done;
  bool wake_poll = false;
  bool abort = false;
  // Frames come on the command connection of the moment.
  const std::uint64_t connection = LinkCommandGeneration(port);
  {
    std::lock_guard lock(port.cancel_lock);
    CommandState& command = port.serial.command;
    switch (frame[0]) {
      case kCmdReport:
        abort = HandleReport(port, frame[1], frame[2], frame[3], done);
        break;
      case kCmdPoll:
        command.poll_byte = frame[2];
        wake_poll = true;
        break;
      case kCmdWaitOutQueue:
        if (command.owed47 && command.owed47_connection == connection) {
          command.owed47 = false;  // the answer of an exchange that gave up waiting
          break;
        }
        command.count47 = U16(frame, 2);
        command.answer47 = true;
        command.answer47_connection = connection;
        break;
      case kCmdCleanStart:
        command.first53 = U16(frame, 2);
        command.second53 = U16(frame, 4);
        command.answer53 = true;
        command.answer53_connection = connection;
        break;
      default:
        // A reply: kept for the command in the slot only, so that a late
        // reply of a command given up on never answers the next one.
        if (frame[0] == command.slot && frame.size() <= command.reply.size()) {
          std::copy(frame.begin(), frame.end(), command.reply.begin());
          command.reply_length = static_cast<std::uint32_t>(frame.size());
        }
        break;
    }
  }
  port.changed.notify_all();
  if (wake_poll) port.poll_thread.wake.Release();
  RunCompletions(done);
  if (abort) TeskKillAllReadsOrWrites(port);
}

void SioCommandReceive(PortExtension& port, const std::uint8_t* bytes, std::size_t length) {
  std::vector<FrameReassembler::Frame> frames;
  {
    std::lock_guard lock(port.cancel_lock);
    frames = port.serial.command.reassembler.Feed(bytes, length);
  }
  for (const auto& frame : frames) {
    if (frame.known) {
      SioHandleFrame(port, frame.bytes);
      continue;
    }
    {
      std::lock_guard lock(port.cancel_lock);
      ++port.serial.command.discarded_frames;
    }
    std::fprintf(stderr, "lvdrv: %s: unknown command %u from the server, %zu bytes discarded\n",
                 port.config.com_name.c_str(), frame.bytes[0], frame.bytes.size());
  }
}

}  // namespace lvdrv::sio
