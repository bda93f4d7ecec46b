// The command senders: the slot, the reply wait and the strict check.
#include "lvdrv/sio/commands.h"

#include <algorithm>
#include <chrono>
#include <functional>

#include "lvdrv/link/link.h"
#include "lvdrv/main/driver.h"
#include "platform/time/time_constants.h"

namespace lvdrv::sio {
using serial::CommandState;
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
// Both the recheck interval of WaitWhileUp and the margin unit of AnswerDeadline: two extra polls
// add 20 ms.
constexpr milliseconds kPoll{10};

bool CommandUp(const PortExtension& port) { return port.command.Connected(); }

// Waits under `lock` until `ready` or the deadline, looking at the command
// connection every 10 ms (a disconnect does not signal the condition).
template <typename Ready>
bool WaitWhileUp(PortExtension& port, std::unique_lock<std::mutex>& lock, Clock::time_point deadline, Ready ready) {
  // The condition is checked before the connection and the deadline, so a reply that is already
  // there is taken even when the connection just dropped or the deadline just passed; the 10 ms
  // timed wait catches a disconnect and also absorbs spurious wakes.
  while (!ready()) {
    if (!CommandUp(port) || Clock::now() >= deadline) return false;
    port.changed.wait_for(lock, kPoll);
  }
  return true;
}

// Waits up to the scaled slot wait for the slot to be free, then takes it and clears reply_length
// so that an earlier command's reply is not read as this one's; on failure the slot is left as it
// was.
bool ClaimSlot(PortExtension& port, std::uint8_t command) {
  std::unique_lock lock(port.cancel_lock);
  auto deadline = Clock::now() + lv::timing::Scaled(lv::timing::kDrvCommandSlotWait);
  if (!WaitWhileUp(port, lock, deadline, [&] { return port.serial.command.slot == 0; })) return false;
  port.serial.command.slot = command;
  port.serial.command.reply_length = 0;
  return true;
}

// Notifies after the lock is let go so that ClaimSlot and the exchange waiters wake at once
// instead of on their next 10 ms recheck.
void FreeSlot(PortExtension& port) {
  {
    std::lock_guard lock(port.cancel_lock);
    port.serial.command.slot = 0;
  }
  port.changed.notify_all();
}

// The link takes the timeout in 10 ms units, with one added so the result is never 0: a 250 ms
// timeout gives 26, and anything under 10 ms gives 1.
DWORD SendTimeout10ms() {
  return static_cast<DWORD>(lv::timing::Scaled(lv::timing::kDrvCommandSendTimeout).count() / 10 + 1);
}

// The frame is [command, payload length as one byte, payload]; `connection` is the command
// generation that SendAsync read, and plain commands pass none.
bool SendFrame(PortExtension& port, std::uint8_t command, const std::vector<std::uint8_t>& payload,
               std::optional<std::uint64_t> connection = std::nullopt) {
  std::vector<std::uint8_t> frame{command, static_cast<std::uint8_t>(payload.size())};
  frame.insert(frame.end(), payload.begin(), payload.end());
  return LinkWriteCmdTcpWithTimeout(port, frame.data(), frame.size(), SendTimeout10ms(), connection);
}

// Least significant byte first: 0x405 goes out as 05 04 00 00.
void PutU32(std::vector<std::uint8_t>& out, DWORD value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The three status bytes stand for DSR, CTS and DCD in that order; any nonzero byte sets its bit,
// so {1, 0, 1} gives 0x20 | 0x80 = 0xA0.
BYTE ModemStatusOf(const std::array<std::uint8_t, 3>& state) {
  BYTE status = 0;
  if (state[0] != 0) status |= serial::kModemDsr;
  if (state[1] != 0) status |= serial::kModemCts;
  if (state[2] != 0) status |= serial::kModemDcd;
  return status;
}

// The settings command 16 and 44 carry: baud index and line byte.
std::optional<std::pair<BYTE, BYTE>> PortSetBytes(PortExtension& port, DWORD& rate) {
  std::lock_guard lock(port.cancel_lock);
  rate = port.serial.baud_rate;
  auto line = LineByte(port.serial.line);
  if (!line) return std::nullopt;
  return std::make_pair(BaudIndex(rate), *line);
}

}  // namespace

// Claims the slot, sends, waits for the reply, then copies it and frees the slot on every path
// after the claim, timeouts included. Line status and port init expect [command, 3, s0, s1, s2];
// every other command expects [command, 'O', 'K'].
bool SioCommand(PortExtension& port, std::uint8_t command, const std::vector<std::uint8_t>& payload,
                std::array<std::uint8_t, 3>* status) {
  if (!ClaimSlot(port, command)) return false;
  if (!SendFrame(port, command, payload)) {
    FreeSlot(port);
    return false;
  }
  std::unique_lock lock(port.cancel_lock);
  auto deadline = Clock::now() + lv::timing::Scaled(lv::timing::kDrvCommandReplyWait);
  CommandState& state = port.serial.command;
  bool replied = WaitWhileUp(port, lock, deadline, [&] { return state.reply_length != 0; });
  // Only this command's reply reaches the buffer (see SioHandleFrame).
  const auto reply = state.reply;
  const std::uint32_t length = state.reply_length;
  state.slot = 0;
  lock.unlock();
  port.changed.notify_all();
  if (!replied) return false;
  if (command == kCmdLineStatus || command == kCmdPortInit) {
    if (length != 5 || reply[0] != command || reply[1] != 3) return false;
    if (status != nullptr) *status = {reply[2], reply[3], reply[4]};
    return true;
  }
  return length == 3 && reply[0] == command && reply[1] == 'O' && reply[2] == 'K';
}

bool SioIoctl(PortExtension& port) {
  DWORD rate = 0;
  auto bytes = PortSetBytes(port, rate);
  // An index of kBaudIndexOther needs a second command with the exact rate; the call succeeds only
  // when both do.
  if (!bytes || !SioCommand(port, kCmdPortSet, {bytes->first, bytes->second})) return false;
  return bytes->first != kBaudIndexOther || SioSetBaud(port, rate);
}

bool SioFlowControl(PortExtension& port) {
  serial::HandFlow flow;
  {
    std::lock_guard lock(port.cancel_lock);
    flow = port.serial.handflow;
  }
  using namespace serial;
  // b0 bit 1 is CTS and bit 2 DSR handshake; b1 compares whole fields, so an RTS field of
  // SERIAL_TRANSMIT_TOGGLE (0xC0) does not count as RTS handshake.
  std::uint8_t b0 = ((flow.control_handshake & SERIAL_CTS_HANDSHAKE) ? 1 : 0) |
                    ((flow.control_handshake & SERIAL_DSR_HANDSHAKE) ? 2 : 0);
  std::uint8_t b1 = ((flow.flow_replace & SERIAL_RTS_MASK) == SERIAL_RTS_HANDSHAKE ? 1 : 0) |
                    ((flow.control_handshake & SERIAL_DTR_MASK) == SERIAL_DTR_HANDSHAKE ? 2 : 0);
  std::uint8_t b2 = (flow.flow_replace & SERIAL_AUTO_TRANSMIT) ? 1 : 0;
  std::uint8_t b3 = (flow.flow_replace & SERIAL_AUTO_RECEIVE) ? 1 : 0;
  return SioCommand(port, kCmdFlowControl, {b0, b1, b2, b3});
}

bool SioModemControl(PortExtension& port) {
  std::uint8_t dtr = 0, rts = 0;
  {
    std::lock_guard lock(port.cancel_lock);
    dtr = port.serial.dtr ? 1 : 0;
    rts = port.serial.rts ? 1 : 0;
  }
  return SioCommand(port, kCmdModemControl, {dtr, rts});
}

std::optional<BYTE> SioLstatus(PortExtension& port) {
  std::array<std::uint8_t, 3> state{};
  if (!SioCommand(port, kCmdLineStatus, {}, &state)) return std::nullopt;
  return ModemStatusOf(state);
}

bool SioFlush(PortExtension& port, std::uint8_t what) { return SioCommand(port, kCmdFlush, {what}); }

bool SioSetBaud(PortExtension& port, DWORD rate) {
  std::vector<std::uint8_t> payload;
  PutU32(payload, rate);
  return SioCommand(port, kCmdSetBaud, payload);
}

bool SioXonXoff(PortExtension& port) {
  std::uint8_t xon = 0, xoff = 0;
  {
    std::lock_guard lock(port.cancel_lock);
    xon = port.serial.chars.xon;
    xoff = port.serial.chars.xoff;
  }
  return SioCommand(port, kCmdXonXoff, {xon, xoff});
}

bool SioBreak(PortExtension& port, bool on) { return SioCommand(port, on ? kCmdBreakOn : kCmdBreakOff, {}); }

std::optional<BYTE> SioPortInit(PortExtension& port) {
  DWORD rate = 0;
  auto bytes = PortSetBytes(port, rate);
  if (!bytes) return std::nullopt;
  std::vector<std::uint8_t> payload{bytes->first, bytes->second};
  {
    std::lock_guard lock(port.cancel_lock);
    using namespace serial;
    const HandFlow& flow = port.serial.handflow;
    // After baud index and line byte, six one-byte flags follow, which makes the 8 bytes ahead of
    // the host name.
    payload.push_back(port.serial.dtr ? 1 : 0);
    payload.push_back(port.serial.rts ? 1 : 0);
    payload.push_back((flow.control_handshake & SERIAL_CTS_HANDSHAKE) ? 1 : 0);
    payload.push_back((flow.flow_replace & SERIAL_RTS_MASK) == SERIAL_RTS_HANDSHAKE ? 1 : 0);
    payload.push_back((flow.flow_replace & SERIAL_AUTO_TRANSMIT) ? 1 : 0);
    payload.push_back((flow.flow_replace & SERIAL_AUTO_RECEIVE) ? 1 : 0);
  }
  // The frame's length byte bounds the name: 255 - 8 characters.
  const std::string& host = port.globals->host_name;
  for (std::size_t i = 0; i < host.size() && payload.size() < 255; ++i) {
    payload.push_back(static_cast<std::uint8_t>(host[i]));
  }
  std::array<std::uint8_t, 3> state{};
  if (!SioCommand(port, kCmdPortInit, payload, &state)) return std::nullopt;
  if (bytes->first == kBaudIndexOther) SioSetBaud(port, rate);
  return ModemStatusOf(state);
}

bool SioResentTimeOut(PortExtension& port) {
  DWORD value = port.globals->resent_timeout;
  // Only the low 16 bits of resent_timeout go out, least significant byte first.
  return SioCommand(port, kCmdResentTimeout,
                    {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)});
}

bool SioTxFifo(PortExtension& port) {
  // A set bit 0 of the fifo setting sends 1, otherwise 16.
  return SioCommand(port, kCmdTxFifo, {static_cast<std::uint8_t>((port.config.fifo & 1) != 0 ? 1 : 16)});
}

bool SioSetDsrSenitivity(PortExtension& port) {
  std::uint8_t on = 0;
  {
    std::lock_guard lock(port.cancel_lock);
    on = (port.serial.handflow.control_handshake & serial::SERIAL_DSR_SENSITIVITY) ? 1 : 0;
  }
  return SioCommand(port, kCmdDsrSensitivity, {on});
}

bool SioPretendXon(PortExtension& port) { return SioCommand(port, kCmdPretendXon, {}); }
bool SioPretendXoff(PortExtension& port) { return SioCommand(port, kCmdPretendXoff, {}); }
bool VosiFuncCleanBufferStop(PortExtension& port) { return SioCommand(port, kCmdCleanStop, {}); }

namespace {

// Sends an asynchronously answered command on the command connection of
// the moment, whose generation goes to `connection`: its answer counts only
// when it comes on that connection. Claims the slot for the send only.
bool SendAsync(PortExtension& port, std::uint8_t command, const std::vector<std::uint8_t>& payload,
               std::uint64_t& connection) {
  // The slot is held only for the send: the answer arrives later in answer47 or answer53, not in
  // the reply buffer. Clearing the answer flag before sending makes sure an older answer cannot
  // satisfy this request.
  if (!ClaimSlot(port, command)) return false;
  {
    std::lock_guard lock(port.cancel_lock);
    connection = LinkCommandGeneration(port);
    if (command == kCmdWaitOutQueue) port.serial.command.answer47 = false;
    if (command == kCmdCleanStart) port.serial.command.answer53 = false;
  }
  bool sent = SendFrame(port, command, payload, connection);
  FreeSlot(port);
  return sent;
}

// The scaled wait plus polls: ms = 500 with two extra polls gives the scaled 500 ms plus 20 ms.
Clock::time_point AnswerDeadline(DWORD ms, int extra_polls) {
  return Clock::now() + lv::timing::Scaled(milliseconds(ms)) + kPoll * extra_polls;
}

// Under the cancel lock: an answer of 47 is still owed, on the connection
// of the moment, to an exchange that gave up on it.
bool Owed47Locked(PortExtension& port) {
  // True only while all three hold: an answer is owed, the command connection is still the one it
  // is owed on, and owed47_until has not passed.
  const CommandState& state = port.serial.command;
  return state.owed47 && state.owed47_connection == LinkCommandGeneration(port) && Clock::now() < state.owed47_until;
}

}  // namespace

std::optional<std::uint16_t> SioWaitOQueue(PortExtension& port, DWORD ms, const std::function<bool()>& give_up) {
  CommandState& state = port.serial.command;
  auto gave_up = [&] { return give_up && give_up(); };
  const auto deadline = AnswerDeadline(ms, 2);
  {
    // One exchange at a time, so that each caller waits for its own answer;
    // an answer still owed to one that gave up comes first.
    std::unique_lock lock(port.cancel_lock);
    // Both waits share one deadline, so waiting for another exchange and for an owed answer
    // together never takes longer than that deadline.
    if (!WaitWhileUp(port, lock, deadline, [&] { return !state.exchange47 || gave_up(); }) || gave_up()) {
      return std::nullopt;
    }
    state.exchange47 = true;
    if (!WaitWhileUp(port, lock, deadline, [&] { return !Owed47Locked(port) || gave_up(); }) || gave_up()) {
      state.exchange47 = false;
      lock.unlock();
      port.changed.notify_all();
      return std::nullopt;
    }
    // An owed answer that did arrive is dropped when SendAsync clears answer47 before the new
    // send.
    state.owed47 = false;  // answered, expired or of a replaced connection
  }
  std::vector<std::uint8_t> payload;
  PutU32(payload, ms);
  std::uint64_t connection = 0;
  // When the send fails, the block below neither waits nor records a debt, and the result stays
  // nullopt.
  bool sent = SendAsync(port, kCmdWaitOutQueue, payload, connection);
  // The server answers at the latest `ms` after it was asked.
  const auto due = Clock::now() + lv::timing::Scaled(milliseconds(ms));
  std::optional<std::uint16_t> count;
  {
    std::unique_lock lock(port.cancel_lock);
    auto ours = [&] { return state.answer47 && state.answer47_connection == connection; };
    auto replaced = [&] { return LinkCommandGeneration(port) != connection; };
    // A give-up or a replaced connection ends the wait without a count; only an answer of this
    // connection gives one.
    if (sent && WaitWhileUp(port, lock, deadline, [&] { return ours() || replaced() || gave_up(); }) && ours()) {
      count = state.count47;
      state.answer47 = false;
    } else if (sent && !replaced()) {
      // Its answer may still come on this connection: it is not the next
      // exchange's. A replaced connection owes nothing.
      state.owed47 = true;
      state.owed47_connection = connection;
      // Asked at t with ms = 1000 and given up at t + 300 ms, the debt lasts until t + 1 s
      // (scaled) plus the scaled reply wait.
      state.owed47_until = std::max(due, Clock::now()) + lv::timing::Scaled(lv::timing::kDrvCommandReplyWait);
    }
    // Cleared on every path after it was set, and the notify wakes the next exchange waiting in
    // the first wait.
    state.exchange47 = false;
  }
  port.changed.notify_all();
  return count;
}

// Unlike command 47 there is no one-at-a-time rule and no owed answer here; the wait is the scaled
// `ms` plus ten polls (100 ms), and the result is the answer's two numbers.
std::optional<std::pair<std::uint16_t, std::uint16_t>> VosiFuncCleanBufferStart(PortExtension& port,
                                                                                 std::uint8_t direction, DWORD ms) {
  std::vector<std::uint8_t> payload{direction};
  PutU32(payload, ms);
  std::uint64_t connection = 0;
  if (!SendAsync(port, kCmdCleanStart, payload, connection)) return std::nullopt;
  std::unique_lock lock(port.cancel_lock);
  CommandState& state = port.serial.command;
  auto ours = [&] { return state.answer53 && state.answer53_connection == connection; };
  auto replaced = [&] { return LinkCommandGeneration(port) != connection; };
  // With no give-up, only an answer, a replaced connection, a disconnect or the deadline ends the
  // wait.
  if (!WaitWhileUp(port, lock, AnswerDeadline(ms, 10), [&] { return ours() || replaced(); }) || !ours()) {
    return std::nullopt;
  }
  return std::make_pair(state.first53, state.second53);
}

bool SioPollAnswer(PortExtension& port) {
  int byte = -1;
  {
    std::lock_guard lock(port.cancel_lock);
    byte = port.serial.command.poll_byte;
    // Taken and cleared under the lock, so each message 39 is answered at most once.
    port.serial.command.poll_byte = -1;
  }
  if (byte < 0) return false;
  // Sent without claiming the slot, as [kCmdPollAnswer, 1, byte], so it can go out while a command
  // is waiting for its reply.
  std::uint8_t frame[3] = {kCmdPollAnswer, 1, static_cast<std::uint8_t>(byte)};
  return LinkWriteCmdTcpWithTimeout(port, frame, sizeof frame, SendTimeout10ms());
}

}  // namespace lvdrv::sio
