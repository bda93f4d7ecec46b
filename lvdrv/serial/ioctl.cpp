// The serial I/O-control requests of a port: size and value checks, the
// stored settings, and the commands that tell the device server.
#include <chrono>
#include <thread>

#include "lvdrv/kernel/open_files.h"
#include "lvdrv/link/link.h"
#include "lvdrv/main/driver.h"
#include "lvdrv/serial/serial.h"
#include "lvdrv/serial/serial_ioctl.h"
#include "lvdrv/sio/commands.h"

namespace lvdrv::serial {

NTSTATUS SerialQueuePurge(PortExtension& port, const kernel::IrpPtr& irp);
NTSTATUS SerialSetWaitMask(PortExtension& port, const kernel::IrpPtr& irp);
NTSTATUS SerialWaitOnMask(PortExtension& port, const kernel::IrpPtr& irp);

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads 4 bytes little-endian from at: {0x00, 0xC2, 0x01, 0x00} gives 115200. The top byte is
// widened to DWORD before the shift of 24, so a byte of 0x80 or more never shifts into an int's
// sign bit. Callers check the size first with HasInput.
DWORD U32(const Bytes& in, std::size_t at = 0) {
  return static_cast<DWORD>(in[at] | in[at + 1] << 8 | in[at + 2] << 16) | static_cast<DWORD>(in[at + 3]) << 24;
}
void Put32(Bytes& out, DWORD value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
// Keeps only the low 16 bits of value, low byte first.
void Put16(Bytes& out, DWORD value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// The size is taken before output is moved into the request, because the moved-from vector's size
// can no longer be relied on. That size becomes the completion's information.
NTSTATUS Done(const kernel::IrpPtr& irp, NTSTATUS status, Bytes output = {}) {
  std::size_t size = output.size();
  irp->output = std::move(output);
  irp->Complete(status, size);
  return status;
}

// The output of a query, or STATUS_BUFFER_TOO_SMALL when it does not fit.
NTSTATUS Reply(const kernel::IrpPtr& irp, Bytes output) {
  // No partial reply: an output_length of 2 for a 4-byte answer gets STATUS_BUFFER_TOO_SMALL and
  // no bytes.
  if (irp->output_length < output.size()) return Done(irp, STATUS_BUFFER_TOO_SMALL);
  return Done(irp, STATUS_SUCCESS, std::move(output));
}

// Only a lower bound: extra input bytes are ignored.
bool HasInput(const kernel::IrpPtr& irp, std::size_t size) { return irp->input.size() >= size; }

// Rates the baud index carries from 230401 up.
bool HighRateAccepted(DWORD rate) { return rate == 460800 || rate == 921600; }

// Rate 0 is refused, and so is every rate above 230400 except 460800 and 921600; 250000, for
// example, never reaches the server. A rate with a baud index is stored before SioIoctl is called.
// Any other rate is stored only when SioSetBaud succeeds, so a refused rate leaves the old one in
// place.
NTSTATUS SetBaudRate(PortExtension& port, const kernel::IrpPtr& irp) {
  if (!HasInput(irp, 4)) return Done(irp, STATUS_BUFFER_TOO_SMALL);
  DWORD rate = U32(irp->input);
  if (rate == 0 || (rate >= 230401 && !HighRateAccepted(rate))) return Done(irp, STATUS_INVALID_PARAMETER);
  if (sio::BaudIndex(rate) != sio::kBaudIndexOther) {
    {
      std::lock_guard lock(port.cancel_lock);
      port.serial.baud_rate = rate;
    }
    sio::SioIoctl(port);
    return Done(irp, STATUS_SUCCESS);
  }
  if (!sio::SioSetBaud(port, rate)) return Done(irp, STATUS_INVALID_PARAMETER);
  std::lock_guard lock(port.cancel_lock);
  port.serial.baud_rate = rate;
  return Done(irp, STATUS_SUCCESS);
}

// Valid: word length 5 to 8, parity 0 to 4, and stop_bits 0 with any length, 1 only with length 5,
// 2 only with lengths 6 to 8. So word length 5 with stop_bits 2 is refused, and so is 8 with
// stop_bits 1.
NTSTATUS SetLineControl(PortExtension& port, const kernel::IrpPtr& irp) {
  if (!HasInput(irp, 3)) return Done(irp, STATUS_BUFFER_TOO_SMALL);
  sio::LineControl line{irp->input[0], irp->input[1], irp->input[2]};
  bool valid = line.word_length >= 5 && line.word_length <= 8 && line.parity <= 4 &&
               (line.stop_bits == 0 || (line.stop_bits == 1 && line.word_length == 5) ||
                (line.stop_bits == 2 && line.word_length >= 6));
  if (!valid) return Done(irp, STATUS_INVALID_PARAMETER);
  {
    std::lock_guard lock(port.cancel_lock);
    port.serial.line = line;
  }
  sio::SioIoctl(port);
  return Done(irp, STATUS_SUCCESS);
}

// Five DWORDs in the order GetTimeouts returns them. The only value refused is all three read
// values being MAXDWORD. The timeouts have their own lock, timeouts_lock, apart from cancel_lock.
NTSTATUS SetTimeouts(PortExtension& port, const kernel::IrpPtr& irp) {
  if (!HasInput(irp, 20)) return Done(irp, STATUS_BUFFER_TOO_SMALL);
  SerialTimeouts t{U32(irp->input, 0), U32(irp->input, 4), U32(irp->input, 8), U32(irp->input, 12),
                   U32(irp->input, 16)};
  if (t.read_interval == MAXDWORD && t.read_multiplier == MAXDWORD && t.read_constant == MAXDWORD) {
    return Done(irp, STATUS_INVALID_PARAMETER);
  }
  std::lock_guard lock(port.timeouts_lock);
  port.timeouts = t;
  return Done(irp, STATUS_SUCCESS);
}

// Copied under timeouts_lock and encoded after it is released, as 20 bytes in the same order
// SetTimeouts takes them.
NTSTATUS GetTimeouts(PortExtension& port, const kernel::IrpPtr& irp) {
  SerialTimeouts t;
  {
    std::lock_guard lock(port.timeouts_lock);
    t = port.timeouts;
  }
  Bytes out;
  for (DWORD v : {t.read_interval, t.read_multiplier, t.read_constant, t.write_multiplier, t.write_constant}) {
    Put32(out, v);
  }
  return Reply(irp, out);
}

// SET/CLR_DTR and SET/CLR_RTS. Only RTS is refused while the server
// drives it (RTS handshake or transmit toggle); DTR is always set as asked.
NTSTATUS SetLine(PortExtension& port, const kernel::IrpPtr& irp, bool rts_line, bool on) {
  {
    std::lock_guard lock(port.cancel_lock);
    SerialState& s = port.serial;
    if (rts_line) {
      DWORD field = s.handflow.flow_replace & SERIAL_RTS_MASK;
      // The refusal returns before SioModemControl and before anything is stored, so rts keeps its
      // old value.
      if (field == SERIAL_RTS_HANDSHAKE || field == SERIAL_TRANSMIT_TOGGLE) return Done(irp, STATUS_INVALID_PARAMETER);
      s.rts = on;
    } else {
      s.dtr = on;
    }
  }
  // Called after the lock is released, on every request, even when the line did not change.
  sio::SioModemControl(port);
  return Done(irp, STATUS_SUCCESS);
}

// Six bytes in the order GET_CHARS returns them. With automatic flow on, xon equal to xoff is
// refused. With an escape char set, xon or xoff equal to it is refused. Only the stored chars
// change; no server command is sent here.
NTSTATUS SetChars(PortExtension& port, const kernel::IrpPtr& irp) {
  if (!HasInput(irp, 6)) return Done(irp, STATUS_BUFFER_TOO_SMALL);
  const Bytes& in = irp->input;
  SpecialChars c{in[0], in[1], in[2], in[3], in[4], in[5]};
  std::lock_guard lock(port.cancel_lock);
  SerialState& s = port.serial;
  bool auto_flow = (s.handflow.flow_replace & (SERIAL_AUTO_TRANSMIT | SERIAL_AUTO_RECEIVE)) != 0;
  if ((auto_flow && c.xon == c.xoff) ||
      (s.escape_char != 0 && (c.xon == s.escape_char || c.xoff == s.escape_char))) {
    return Done(irp, STATUS_INVALID_PARAMETER);
  }
  s.chars = c;
  return Done(irp, STATUS_SUCCESS);
}

// Four DWORDs. Refused: any invalid control or flow bit, the DCD handshake, a DTR field equal to
// the whole of SERIAL_DTR_MASK, and error-char replacement while an escape char is set. DTR
// follows SERIAL_DTR_CONTROL alone. RTS is on only for RTS_CONTROL or RTS_HANDSHAKE, so transmit
// toggle leaves it off. The four server calls run after the lock is released, in this order.
NTSTATUS SetHandflow(PortExtension& port, const kernel::IrpPtr& irp) {
  if (!HasInput(irp, 16)) return Done(irp, STATUS_BUFFER_TOO_SMALL);
  HandFlow flow{U32(irp->input, 0), U32(irp->input, 4), U32(irp->input, 8), U32(irp->input, 12)};
  {
    std::lock_guard lock(port.cancel_lock);
    SerialState& s = port.serial;
    bool invalid = (flow.control_handshake & SERIAL_CONTROL_INVALID) != 0 ||
                   (flow.control_handshake & SERIAL_DCD_HANDSHAKE) != 0 ||
                   (flow.flow_replace & SERIAL_FLOW_INVALID) != 0 ||
                   (flow.control_handshake & SERIAL_DTR_MASK) == SERIAL_DTR_MASK ||
                   ((flow.flow_replace & SERIAL_ERROR_CHAR) != 0 && s.escape_char != 0);
    if (invalid) return Done(irp, STATUS_INVALID_PARAMETER);
    s.handflow = flow;
    s.dtr = (flow.control_handshake & SERIAL_DTR_CONTROL) != 0;
    DWORD rts = flow.flow_replace & SERIAL_RTS_MASK;
    s.rts = rts == SERIAL_RTS_CONTROL || rts == SERIAL_RTS_HANDSHAKE;
  }
  sio::SioFlowControl(port);
  sio::SioXonXoff(port);
  sio::SioSetDsrSenitivity(port);
  sio::SioModemControl(port);
  return Done(irp, STATUS_SUCCESS);
}

// The errors are read and cleared in one step under the lock. Layout: errors, hold reasons,
// received bytes queued, write bytes pending (four DWORDs, 16 bytes), then the EOF byte, always 0,
// and the immediate flag: 18 bytes, padded with zeros to 20.
NTSTATUS GetCommStatus(PortExtension& port, const kernel::IrpPtr& irp) {
  if (irp->output_length < 20) return Done(irp, STATUS_BUFFER_TOO_SMALL);
  Bytes out;
  std::lock_guard lock(port.cancel_lock);
  SerialState& s = port.serial;
  Put32(out, s.errors);
  s.errors = 0;
  Put32(out, s.hold_reasons);
  Put32(out, s.rx.Queued());
  Put32(out, static_cast<DWORD>(PendingWriteBytesLocked(port)));
  out.push_back(0);  // EOF received
  out.push_back(s.immediate_pending ? 1 : 0);
  out.resize(20, 0);
  return Done(irp, STATUS_SUCCESS, out);
}

// A fixed block that reads nothing from the port: 2 + 2 + 9×4 + 2×2 + 2×4 = 52 bytes are written,
// and resize pads them with 12 zeros to 64.
Bytes Properties() {
  Bytes out;
  Put16(out, 64);
  Put16(out, 2);
  Put32(out, 1);           // service mask: serial communication
  Put32(out, 0);           // reserved
  Put32(out, 4096);        // max TX queue
  Put32(out, 4096);        // max RX queue
  Put32(out, 0x10000000);  // max baud: user-defined rates
  Put32(out, 1);           // provider subtype: RS-232
  Put32(out, 0xDF);        // provider capabilities
  Put32(out, 0x7F);        // settable parameters
  Put32(out, 0x66F7F);     // settable baud rates
  Put16(out, 0x0F);        // settable data bits
  Put16(out, 0x707);       // settable stop bits and parity
  Put32(out, 4096);        // current TX queue
  Put32(out, 4096);        // current RX queue
  out.resize(64, 0);
  return out;
}

// Escape 0 is accepted without checks. Any other escape is refused when it equals xon or xoff or
// when error-char replacement is on, the same rules SetChars and SetHandflow apply from their
// side.
NTSTATUS LsrmstInsert(PortExtension& port, const kernel::IrpPtr& irp) {
  if (!HasInput(irp, 1)) return Done(irp, STATUS_BUFFER_TOO_SMALL);
  BYTE escape = irp->input[0];
  std::lock_guard lock(port.cancel_lock);
  SerialState& s = port.serial;
  if (escape != 0 && (escape == s.chars.xon || escape == s.chars.xoff ||
                      (s.handflow.flow_replace & SERIAL_ERROR_CHAR) != 0)) {
    return Done(irp, STATUS_INVALID_PARAMETER);
  }
  s.escape_char = escape;
  return Done(irp, STATUS_SUCCESS);
}

// 0x1B2078: waits until everything written has left the server, or the
// time limit passed; 1 when drained. With our side empty the server is
// asked and its answer awaited. Runs on the open/close thread, so that
// the caller's cancel and close are not held up; a cancel ends it.
NTSTATUS QueueWaitDrained(PortExtension& port, const kernel::IrpPtr& irp) {
  // Needs a 4-byte time limit in the input and room for at least the 4-byte reply.
  if (!HasInput(irp, 4) || irp->output_length < 4) return Done(irp, STATUS_BUFFER_TOO_SMALL);
  {
    std::lock_guard lock(port.cancel_lock);
    // The cancel routine is set before the request is queued. When it cannot be set, the request
    // completes cancelled and is never queued. The routine removes the request from drain_queue,
    // completes it and wakes a running WaitDrained, whose gone() then sees it complete.
    if (!irp->SetCancelRoutine([&port](const kernel::IrpPtr& cancelled) {
          {
            std::lock_guard inner(port.cancel_lock);
            std::erase(port.serial.drain_queue, cancelled);
          }
          cancelled->Complete(STATUS_CANCELLED);
          port.changed.notify_all();  // a running wait gives up
        })) {
      return Done(irp, STATUS_CANCELLED);
    }
    port.serial.drain_queue.push_back(irp);
  }
  // If the control thread refuses the job, the cancel routine removes and completes the request.
  // STATUS_PENDING is still returned, because the completion comes through that routine.
  if (!port.ctrl_thread.Queue({kCtrlDrainWait, nullptr})) irp->Cancel();
  return STATUS_PENDING;
}

// Each pass counts our side: the tx ring, carried bytes, pending write bytes and 1 for a busy
// transmit. Only when that count is 0 is the server asked, with what is left of the limit, and its
// answer 0 returns 1. Otherwise it waits up to 10 ms for a change. With limit 100 and our side
// empty after 30 ms, the server gets about 70 ms. Limit 0 makes one pass. It returns 0 on cancel
// or when the thread exits.
DWORD WaitDrained(PortExtension& port, const kernel::IrpPtr& irp) {
  const DWORD limit = U32(irp->input);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit);
  // Asked under the cancel lock.
  auto gone = [&port, &irp] { return irp->IsComplete() || port.ctrl_thread.exit.load(); };
  for (;;) {
    std::size_t ours = 0;
    {
      std::lock_guard lock(port.cancel_lock);
      if (gone()) return 0;
      ours = port.serial.tx.Queued() + port.serial.tx_carry.size() + PendingWriteBytesLocked(port) +
             (port.serial.tx_busy ? 1 : 0);
    }
    if (ours == 0) {
      // The server is asked for the time still left of the limit.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      auto count = sio::SioWaitOQueue(port, left.count() > 0 ? static_cast<DWORD>(left.count()) : 0, gone);
      if (count && *count == 0) return 1;
    }
    if (limit == 0 || std::chrono::steady_clock::now() >= deadline) return 0;
    std::unique_lock lock(port.cancel_lock);
    port.changed.wait_for(lock, std::chrono::milliseconds(10), gone);
  }
}

// One DWORD for each entry of stats; Reply refuses when the output is too small for all of them.
NTSTATUS GetStats(PortExtension& port, const kernel::IrpPtr& irp) {
  Bytes out;
  std::lock_guard lock(port.cancel_lock);
  for (DWORD v : port.serial.stats) Put32(out, v);
  return Reply(irp, out);
}

// read runs under cancel_lock; the size check and the completion come after the lock is released.
template <typename Read>
NTSTATUS ReplyLocked(PortExtension& port, const kernel::IrpPtr& irp, Read read) {
  Bytes out;
  {
    std::lock_guard lock(port.cancel_lock);
    read(port.serial, out);
  }
  return Reply(irp, out);
}

}  // namespace

// Serves the drain waits one at a time, from the front of the queue. std::erase does nothing when
// the cancel routine already removed the request. held leaves out the busy-transmit count that
// WaitDrained adds. The reply is drained, plus held only when output_length is 8 or more, so with
// 4 only drained is returned.
void IoctlRunDrainWaits(PortExtension& port) {
  for (;;) {
    kernel::IrpPtr irp;
    {
      std::lock_guard lock(port.cancel_lock);
      // The running wait stays in the queue, where cleanup finds it.
      if (port.serial.drain_queue.empty()) return;
      irp = port.serial.drain_queue.front();
    }
    DWORD drained = WaitDrained(port, irp);
    std::size_t held = 0;
    {
      std::lock_guard lock(port.cancel_lock);
      std::erase(port.serial.drain_queue, irp);
      held = port.serial.tx.Queued() + port.serial.tx_carry.size() + PendingWriteBytesLocked(port);
    }
    // Once its cancel routine is taken back no cancel touches it.
    if (!irp->ClearCancelRoutine()) continue;
    Bytes out;
    Put32(out, drained);
    if (irp->output_length >= 8) Put32(out, static_cast<DWORD>(held));
    Done(irp, STATUS_SUCCESS, out);
  }
}

// The error-abort check runs before every code. IMMEDIATE_CHAR and LINE_INPUT need exactly one
// input byte; PEEK goes to SerialRead unchecked. SET_QUEUE_SIZE, RESET_DEVICE and NOP succeed with
// no effect.
NTSTATUS SerialIoctl(PortExtension& port, const kernel::IrpPtr& irp) {
  if (LibSerialCompleteIfError(port, irp)) return STATUS_CANCELLED;
  switch (irp->code()) {
    case IOCTL_SERIAL_SET_BAUD_RATE: return SetBaudRate(port, irp);
    case IOCTL_SERIAL_SET_QUEUE_SIZE:
    case IOCTL_SERIAL_RESET_DEVICE:
    case IOCTL_LVDRV_NOP:
      return Done(irp, STATUS_SUCCESS);
    case IOCTL_SERIAL_SET_LINE_CONTROL: return SetLineControl(port, irp);
    case IOCTL_SERIAL_SET_BREAK_ON: sio::SioBreak(port, true); return Done(irp, STATUS_SUCCESS);
    case IOCTL_SERIAL_SET_BREAK_OFF: sio::SioBreak(port, false); return Done(irp, STATUS_SUCCESS);
    case IOCTL_SERIAL_IMMEDIATE_CHAR:
      if (irp->input.size() != 1) return Done(irp, STATUS_BUFFER_TOO_SMALL);
      return SerialWrite(port, irp);
    case IOCTL_SERIAL_SET_TIMEOUTS: return SetTimeouts(port, irp);
    case IOCTL_SERIAL_GET_TIMEOUTS: return GetTimeouts(port, irp);
    case IOCTL_SERIAL_SET_DTR: return SetLine(port, irp, false, true);
    case IOCTL_SERIAL_CLR_DTR: return SetLine(port, irp, false, false);
    case IOCTL_SERIAL_SET_RTS: return SetLine(port, irp, true, true);
    case IOCTL_SERIAL_CLR_RTS: return SetLine(port, irp, true, false);
    case IOCTL_SERIAL_SET_XOFF: sio::SioPretendXoff(port); return Done(irp, STATUS_SUCCESS);
    case IOCTL_SERIAL_SET_XON: sio::SioPretendXon(port); return Done(irp, STATUS_SUCCESS);
    case IOCTL_SERIAL_GET_WAIT_MASK:
      return ReplyLocked(port, irp, [](SerialState& s, Bytes& out) { Put32(out, s.wait_mask); });
    case IOCTL_SERIAL_SET_WAIT_MASK: return SerialSetWaitMask(port, irp);
    case IOCTL_SERIAL_WAIT_ON_MASK: return SerialWaitOnMask(port, irp);
    case IOCTL_SERIAL_PURGE:
    case IOCTL_LVDRV_BRIDGE_PURGE:
      return SerialQueuePurge(port, irp);
    case IOCTL_SERIAL_GET_BAUD_RATE:
      return ReplyLocked(port, irp, [](SerialState& s, Bytes& out) { Put32(out, s.baud_rate); });
    case IOCTL_SERIAL_GET_LINE_CONTROL:
      return ReplyLocked(port, irp, [](SerialState& s, Bytes& out) {
        out = {s.line.stop_bits, s.line.parity, s.line.word_length};
      });
    case IOCTL_SERIAL_GET_CHARS:
      return ReplyLocked(port, irp, [](SerialState& s, Bytes& out) {
        out = {s.chars.eof, s.chars.error, s.chars.brk, s.chars.event, s.chars.xon, s.chars.xoff};
      });
    case IOCTL_SERIAL_SET_CHARS: return SetChars(port, irp);
    case IOCTL_SERIAL_GET_HANDFLOW:
      return ReplyLocked(port, irp, [](SerialState& s, Bytes& out) {
        for (DWORD v : {s.handflow.control_handshake, s.handflow.flow_replace, s.handflow.xon_limit,
                        s.handflow.xoff_limit}) {
          Put32(out, v);
        }
      });
    case IOCTL_SERIAL_SET_HANDFLOW: return SetHandflow(port, irp);
    case IOCTL_SERIAL_GET_MODEMSTATUS:
      return ReplyLocked(port, irp, [](SerialState& s, Bytes& out) { Put32(out, s.modem_status); });
    case IOCTL_SERIAL_GET_COMMSTATUS: return GetCommStatus(port, irp);
    case IOCTL_SERIAL_GET_PROPERTIES: return Reply(irp, Properties());
    case IOCTL_SERIAL_GET_DTRRTS:
      // Bit 0 is DTR and bit 1 is RTS: with both on the reply is 3.
      return ReplyLocked(port, irp, [](SerialState& s, Bytes& out) { Put32(out, (s.dtr ? 1 : 0) | (s.rts ? 2 : 0)); });
    case IOCTL_SERIAL_LSRMST_INSERT: return LsrmstInsert(port, irp);
    case IOCTL_SERIAL_CONFIG_SIZE: return Reply(irp, {0, 0, 0, 0});
    case IOCTL_SERIAL_GET_STATS: return GetStats(port, irp);
    case IOCTL_SERIAL_CLEAR_STATS: {
      std::lock_guard lock(port.cancel_lock);
      port.serial.stats.fill(0);
      return Done(irp, STATUS_SUCCESS);
    }
    case IOCTL_LVDRV_VERSION: return Reply(irp, {0x05, 0x04, 0, 0});
    case IOCTL_LVDRV_LINE_INPUT:
      if (irp->input.size() != 1) return Done(irp, STATUS_BUFFER_TOO_SMALL);
      return SerialRead(port, irp);
    case IOCTL_LVDRV_PEEK: return SerialRead(port, irp);
    case IOCTL_LVDRV_OUT_QUEUE:
      return ReplyLocked(port, irp, [&port](SerialState&, Bytes& out) {
        Put32(out, static_cast<DWORD>(PendingWriteBytesLocked(port)));
      });
    case IOCTL_LVDRV_IN_QUEUE:
      return ReplyLocked(port, irp, [](SerialState& s, Bytes& out) { Put32(out, s.rx.Queued()); });
    case IOCTL_LVDRV_WAIT_DRAINED: return QueueWaitDrained(port, irp);
    case IOCTL_LVDRV_BRIDGE_ATTACH:
      // The bridge has made its session's descriptors (each came off the
      // promise as it was made): what it did not make goes back.
      kernel::FilesGiveBack(port.config.device->session_files);
      // The reply is port.bridge_attention as 4 little-endian bytes, built by a lambda that is
      // called at once.
      LinkSetOnDemandReads(port, true);
      return Reply(irp, [&port] {
        Bytes out;
        Put32(out, static_cast<DWORD>(port.bridge_attention));
        return out;
      }());
    case IOCTL_LVDRV_BRIDGE_READ: return SerialReadNow(port, irp);
    default:
      // Also XOFF_COUNTER, GET/SET_COMMCONFIG, GET/SET_MODEM_CONTROL and
      // SET_FIFO_CONTROL, which a port does not serve.
      return Done(irp, STATUS_INVALID_PARAMETER);
  }
}

}  // namespace lvdrv::serial
