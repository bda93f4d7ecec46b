// A port's serial state: settings, line state, command state, rings and
// request queues. Everything but the timeouts is guarded by the port's
// cancel lock (PortExtension::cancel_lock); the timeouts have their own.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "lvdrv/kernel/irp.h"
#include "lvdrv/serial/ring_buffer.h"
#include "lvdrv/sio/protocol.h"

namespace lvdrv::serial {

// Wait-mask events.
inline constexpr DWORD EV_RXCHAR = 0x0001;
inline constexpr DWORD EV_RXFLAG = 0x0002;
inline constexpr DWORD EV_TXEMPTY = 0x0004;
inline constexpr DWORD EV_CTS = 0x0008;
inline constexpr DWORD EV_DSR = 0x0010;
inline constexpr DWORD EV_RLSD = 0x0020;
inline constexpr DWORD EV_BREAK = 0x0040;
inline constexpr DWORD EV_ERR = 0x0080;
inline constexpr DWORD EV_RING = 0x0100;
inline constexpr DWORD EV_RX80FULL = 0x0400;

// Modem status bits, error flags and hold reasons as the requests report them.
inline constexpr BYTE kModemCts = 0x10;
inline constexpr BYTE kModemDsr = 0x20;
inline constexpr BYTE kModemDcd = 0x80;
inline constexpr DWORD SERIAL_ERROR_BREAK = 0x01;
inline constexpr DWORD SERIAL_ERROR_FRAMING = 0x02;
inline constexpr DWORD SERIAL_ERROR_OVERRUN = 0x04;
inline constexpr DWORD SERIAL_ERROR_QUEUEOVERRUN = 0x08;
inline constexpr DWORD SERIAL_ERROR_PARITY = 0x10;

// Handshake and flow-replace bits.
inline constexpr DWORD SERIAL_DTR_MASK = 0x03;
inline constexpr DWORD SERIAL_DTR_CONTROL = 0x01;
inline constexpr DWORD SERIAL_DTR_HANDSHAKE = 0x02;
inline constexpr DWORD SERIAL_CTS_HANDSHAKE = 0x08;
inline constexpr DWORD SERIAL_DSR_HANDSHAKE = 0x10;
inline constexpr DWORD SERIAL_DCD_HANDSHAKE = 0x20;
inline constexpr DWORD SERIAL_DSR_SENSITIVITY = 0x40;
inline constexpr DWORD SERIAL_ERROR_ABORT = 0x80000000;
inline constexpr DWORD SERIAL_CONTROL_INVALID = 0x7FFFFF84;
inline constexpr DWORD SERIAL_AUTO_TRANSMIT = 0x01;
inline constexpr DWORD SERIAL_AUTO_RECEIVE = 0x02;
inline constexpr DWORD SERIAL_ERROR_CHAR = 0x04;
inline constexpr DWORD SERIAL_NULL_STRIPPING = 0x08;
inline constexpr DWORD SERIAL_RTS_MASK = 0xC0;
inline constexpr DWORD SERIAL_RTS_CONTROL = 0x40;
inline constexpr DWORD SERIAL_RTS_HANDSHAKE = 0x80;
inline constexpr DWORD SERIAL_TRANSMIT_TOGGLE = 0xC0;
inline constexpr DWORD SERIAL_FLOW_INVALID = 0x7FFFFF20;

inline constexpr DWORD MAXDWORD = 0xFFFFFFFF;
// Bytes queued in the RX ring above which EV_RX80FULL is raised.
inline constexpr std::uint32_t kRx80Full = 3275;
inline constexpr std::size_t kSendChunk = 1460;
inline constexpr std::size_t kReceiveChunk = 1280;

// A request's total timeout, length x multiplier + constant ms, in 64 bits
// (the product overflows 32) and held below a century, so that a deadline
// on the steady clock's nanoseconds cannot overflow.
inline std::uint64_t TotalTimeoutMs(std::uint64_t length, DWORD multiplier, DWORD constant) {
  constexpr std::uint64_t kLongest = 100ull * 365 * 24 * 3600 * 1000;
  if (multiplier != 0 && length > kLongest / multiplier) return kLongest;
  std::uint64_t total = length * multiplier + constant;
  return total < kLongest ? total : kLongest;
}

struct SerialTimeouts {
  DWORD read_interval = 0;
  DWORD read_multiplier = 0;
  DWORD read_constant = 0;
  DWORD write_multiplier = 0;
  DWORD write_constant = 0;
};

struct HandFlow {
  DWORD control_handshake = SERIAL_DTR_CONTROL;
  DWORD flow_replace = SERIAL_RTS_CONTROL;
  DWORD xon_limit = 0;
  DWORD xoff_limit = 0;
};

struct SpecialChars {
  BYTE eof = 0, error = 0, brk = 0, event = 0, xon = 0x11, xoff = 0x13;
};

// The command slot and the answers the command connection brings.
struct CommandState {
  std::uint8_t slot = 0;  // the command in flight; 0 when free
  std::array<std::uint8_t, 80> reply{};
  std::uint32_t reply_length = 0;
  // The answers of 47 and 53, each with the command connection it came
  // on (its generation): an exchange takes only an answer of the
  // connection it asked on.
  bool answer47 = false;
  std::uint16_t count47 = 0;
  std::uint64_t answer47_connection = 0;
  // One exchange of command 47 at a time: the classical drain, the close
  // and the drain-wait request each wait for their own answer. An exchange
  // that gave up while its connection stayed leaves its answer owed: the
  // next exchange on that connection waits for it (until `owed47_until`,
  // the reply wait after the answer fell due) before it asks, and the
  // answer is dropped. A replaced connection owes nothing.
  bool exchange47 = false;
  bool owed47 = false;
  std::uint64_t owed47_connection = 0;
  std::chrono::steady_clock::time_point owed47_until{};
  bool answer53 = false;
  std::uint16_t first53 = 0, second53 = 0;
  std::uint64_t answer53_connection = 0;
  int poll_byte = -1;  // of the last message 39, until answered
  bool supports_clean = false;  // commands 53 and 54
  std::uint64_t discarded_frames = 0;
  sio::FrameReassembler reassembler;
};

struct SerialState {
  // Settings.
  DWORD baud_rate = 1200;
  sio::LineControl line;
  HandFlow handflow;
  SpecialChars chars;
  bool dtr = true;
  bool rts = true;
  BYTE escape_char = 0;
  // Line state.
  BYTE modem_status = 0;
  DWORD errors = 0;
  DWORD hold_reasons = 0;
  DWORD wait_mask = 0;
  DWORD pending_events = 0;
  kernel::IrpPtr pending_wait;
  // Rings.
  LibRingBuffer rx, tx;
  bool tx_busy = false;  // a chunk is out of the TX ring on its way to the link
  // The rest of a chunk a lost connection did not take ([tx_carry_start,
  // + size) in the TX stream): with session recovery it is sent first once
  // the link is back.
  std::vector<std::uint8_t> tx_carry;
  std::uint64_t tx_carry_start = 0;
  std::uint64_t tx_flushes = 0;  // counts the emptyings of the transmit side (purge, close)
  // With session recovery, from the loss of a connection until the
  // reconnect's flush is answered, nothing goes to the data connection.
  bool tx_hold = false;
  // Bytes ever put into the TX ring and ever taken out of it: positions in
  // the stream that tell whose bytes a dropped chunk held.
  std::uint64_t tx_put = 0;
  std::uint64_t tx_taken = 0;
  // The transmit thread waits for work; whoever gives it some wakes it.
  bool tx_thread_idle = false;
  // The receive thread stopped for want of room in the RX ring; whoever
  // makes room wakes it.
  bool rx_starved = false;
  // Write side: the queue (writes, flushes, immediate characters) and the
  // current request.
  std::deque<kernel::IrpPtr> write_queue;
  kernel::IrpPtr current_write;
  std::size_t write_moved = 0;   // bytes of the current write taken: sent at once or put in the TX ring
  std::size_t write_left = 0;    // bytes of the current write still to take
  std::size_t write_sent = 0;    // bytes of it the data connection took
  bool write_lost = false;       // bytes of it were dropped with a dead connection
  std::uint64_t write_ring_start = 0;  // the TX stream position of its first byte in the ring
  std::uint64_t write_ring_count = 0;  // bytes of it put into the ring
  // When the current write's total timeout falls due; none without one.
  std::optional<std::chrono::steady_clock::time_point> write_deadline;
  bool immediate_pending = false;
  // Read side.
  std::deque<kernel::IrpPtr> read_queue;
  kernel::IrpPtr current_read;
  std::size_t read_done = 0;  // bytes the current read holds
  DWORD read_counter80 = 0;
  // Purges waiting for the open/close thread, and the one it runs.
  std::deque<kernel::IrpPtr> purge_queue;
  kernel::IrpPtr current_purge;
  // Drain waits (0x1B2078) waiting for the open/close thread.
  std::deque<kernel::IrpPtr> drain_queue;
  // Statistics: received, transmitted, frame, serial overrun, buffer
  // overrun and parity error counts.
  std::array<DWORD, 6> stats{};
  CommandState command;
};

}  // namespace lvdrv::serial
