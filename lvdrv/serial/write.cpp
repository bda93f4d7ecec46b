// The write path: the write queue (writes, flushes, immediate characters),
// the TX ring, the transmit thread and the write total timeout.
//
// A write that finds the transmit side idle (the ring empty, no chunk on
// its way) is sent at once from its own buffer, on the caller's thread and
// without waiting; only what the connection does not take now goes
// through the ring. Bytes keep their order: nothing is sent at once while
// the ring holds bytes. Classical mode always goes through the ring.
//
// With session recovery on, a lost connection loses nothing the port
// still holds: from the loss until the reconnect's flush is answered the
// transmit side is held. Writes go on filling the ring (a high-performance
// write completes once all of it is there) and wait while it is full;
// what a lost connection did not take of a chunk is kept and sent first.
// Only what the lost connection had already taken goes with it.
#include <algorithm>
#include <chrono>
#include <thread>

#include "lvdrv/link/link.h"
#include "lvdrv/main/driver.h"
#include "lvdrv/serial/serial.h"
#include "lvdrv/serial/serial_ioctl.h"
#include "lvdrv/sio/commands.h"
#include "platform/time/time_constants.h"

namespace lvdrv::serial {
namespace {

using Clock = std::chrono::steady_clock;

bool IsImmediate(const kernel::IrpPtr& irp) {
  return irp->major() == kernel::IrpMajor::kDeviceControl && irp->code() == IOCTL_SERIAL_IMMEDIATE_CHAR;
}

bool Classical(const PortExtension& port) { return (port.config.transmission_mode & 1) != 0; }

// With session recovery, an open port's lost connection comes back: what
// it has to send is kept for it (not while it closes, nor after shutdown).
bool KeepsTransmit(const PortExtension& port) {
  const DWORD flags = port.flags.load();
  return port.globals->session_recovery != 0 && (flags & kPortSessionOpen) != 0 &&
         (flags & (kPortClosing | kPortShutDown)) == 0;
}

// A write may start on the data connection: it is up, and no loss of the
// link was logged while sessions do not recover (such a port is dead until
// it closes, also while the connection the device did not drop, or whose
// drop is not seen yet, still looks up).
bool CarriesWrites(const PortExtension& port) {
  return port.data.Connected() && (port.globals->session_recovery != 0 || !port.link_lost.load());
}

// The length of [a0, a1) within [b0, b1).
std::uint64_t Overlap(std::uint64_t a0, std::uint64_t a1, std::uint64_t b0, std::uint64_t b1) {
  std::uint64_t from = std::max(a0, b0), to = std::min(a1, b1);
  return to > from ? to - from : 0;
}

// Wakes the transmit thread (once the lock is let go) when it waits for work.
void WakeTransmitLocked(PortExtension& port, Completions& done) {
  if (!port.serial.tx_thread_idle) return;
  port.serial.tx_thread_idle = false;
  done.Wake(port.write_thread.wake);
}

// Moves what fits of the current write into the TX ring.
void MoveLocked(PortExtension& port, Completions& done) {
  SerialState& s = port.serial;
  if (!s.current_write || s.write_left == 0 || s.write_lost) return;
  const auto& data = s.current_write->input;
  std::size_t stored = s.tx.Put(data.data() + s.write_moved, s.write_left);
  s.tx_put += stored;
  s.write_ring_count += stored;
  s.write_moved += stored;
  s.write_left -= stored;
  if (stored > 0) WakeTransmitLocked(port, done);
}

// Sends what the connection takes now of a write that found the transmit
// side idle.
void SendInlineLocked(PortExtension& port) {
  SerialState& s = port.serial;
  if (Classical(port) || s.write_left == 0 || s.tx.Queued() != 0 || s.tx_busy || !s.tx_carry.empty() ||
      TransmitHeldLocked(port)) {
    return;
  }
  const auto& data = s.current_write->input;
  std::size_t sent = LinkTrySendData(port, data.data() + s.write_moved, s.write_left);
  s.write_moved += sent;
  s.write_left -= sent;
  s.write_sent += sent;
  s.stats[1] += static_cast<DWORD>(sent);
}

// Completes the current write: with the bytes it moved, or, when some of
// them were dropped with a dead connection, with those the connection
// took. An immediate character reports 0.
void CompleteCurrentLocked(PortExtension& port, NTSTATUS status, Completions& done) {
  SerialState& s = port.serial;
  kernel::IrpPtr irp = s.current_write;
  std::size_t count = s.write_lost ? s.write_sent : s.write_moved;
  if (IsImmediate(irp)) {
    count = 0;
    s.immediate_pending = false;
  }
  // When a cancel has it, the cancel routine completes it and goes on.
  if (Finish(done, irp, status, count)) {
    s.current_write.reset();
    port.globals->timers.CancelTimer(port.write_timer);
  }
}

std::optional<Clock::time_point> WriteDeadline(PortExtension& port, std::size_t length) {
  std::lock_guard lock(port.timeouts_lock);
  std::uint64_t total = TotalTimeoutMs(length, port.timeouts.write_multiplier, port.timeouts.write_constant);
  if (total == 0) return std::nullopt;
  return Clock::now() + std::chrono::milliseconds(total);
}

void ArmWriteTimerLocked(PortExtension& port) {
  const auto& deadline = port.serial.write_deadline;
  if (!deadline) return;
  // The timer counts whole milliseconds: rounded up, it never fires early.
  auto delay = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
  if (delay.count() < 0) delay = std::chrono::milliseconds(0);
  port.globals->timers.SetTimer(port.write_timer, delay, port.write_timeout_dpc);
}

// Starts queued requests until one stays current (TeskGetNextWrite).
void StartNextWriteLocked(PortExtension& port, Completions& done) {
  SerialState& s = port.serial;
  while (!s.current_write && !s.write_queue.empty()) {
    kernel::IrpPtr irp = s.write_queue.front();
    s.write_queue.pop_front();
    if (irp->major() == kernel::IrpMajor::kFlush) {
      Finish(done, irp, STATUS_SUCCESS);
      continue;
    }
    if (!CarriesWrites(port) && !TransmitHeldLocked(port)) {
      Finish(done, irp, STATUS_TIMEOUT, 0);
      continue;
    }
    s.current_write = irp;
    s.write_moved = s.write_sent = 0;
    s.write_lost = false;
    s.write_ring_start = s.tx_put;
    s.write_ring_count = 0;
    s.write_left = irp->input.size();
    s.write_deadline = WriteDeadline(port, s.write_left);
    SendInlineLocked(port);
    MoveLocked(port, done);
    if (s.write_left == 0 && !Classical(port)) {
      CompleteCurrentLocked(port, STATUS_SUCCESS, done);
    } else {
      ArmWriteTimerLocked(port);
    }
  }
  if (!s.current_write && s.write_queue.empty()) RaiseEventsLocked(port, EV_TXEMPTY, done);
}

// A high-performance write is done once all of it is taken.
void CompleteIfTakenLocked(PortExtension& port, Completions& done) {
  SerialState& s = port.serial;
  if (!s.current_write || s.write_left != 0 || s.write_lost || Classical(port)) return;
  CompleteCurrentLocked(port, STATUS_SUCCESS, done);
  if (!s.current_write) StartNextWriteLocked(port, done);
}

// The cancel routine of a queued or current write.
void WriteCancel(PortExtension& port, const kernel::IrpPtr& irp) {
  Completions done;
  std::size_t moved = 0;
  {
    std::lock_guard lock(port.cancel_lock);
    SerialState& s = port.serial;
    if (s.current_write == irp) {
      moved = IsImmediate(irp) ? 0 : (s.write_lost ? s.write_sent : s.write_moved);
      if (IsImmediate(irp)) s.immediate_pending = false;
      s.current_write.reset();
      s.write_left = 0;
      port.globals->timers.CancelTimer(port.write_timer);
      StartNextWriteLocked(port, done);
    } else {
      std::erase(s.write_queue, irp);
    }
  }
  irp->Complete(STATUS_CANCELLED, moved);
  RunCompletions(done);
}

// Sends one chunk; a failed send is retried every 20 ms while the command
// connection is up; the count sent. A chunk is sent on the connection it
// was taken for only: what a lost connection did not take is accounted
// for by the caller, never sent on into a later one from here.
std::size_t SendChunk(PortExtension& port, const std::uint8_t* bytes, std::size_t length, std::uint64_t connection) {
  std::size_t done = 0;
  for (;;) {
    std::size_t sent = 0;
    LinkWriteDataTcp1(port, bytes + done, length - done, sent, connection);
    done += sent;
    if (done == length) break;
    DWORD flags = port.flags.load();
    if (port.write_thread.exit.load() || !port.command.Connected() || (flags & kPortSessionOpen) == 0 ||
        (flags & kPortShutDown) != 0 || LinkDataGeneration(port) != connection) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done;
}

// After a chunk [start, start + length) of the TX stream, taken for the
// data connection `connection`, went out as far as `sent`: the current
// write's share of it. With session recovery the rest is kept to go first
// once the link is back. Otherwise it is dropped with the dead connection,
// and so are the bytes the ring holds for that connection; a current
// write that lost bytes ends with a time-out and the count of its bytes
// the connection took.
void AccountChunkLocked(PortExtension& port, const std::uint8_t* chunk, std::uint64_t start, std::size_t length,
                        std::size_t sent, std::uint64_t connection, std::uint64_t flushes, Completions& done) {
  SerialState& s = port.serial;
  const std::uint64_t own_start = s.write_ring_start, own_end = s.write_ring_start + s.write_ring_count;
  if (s.current_write) s.write_sent += Overlap(start, start + sent, own_start, own_end);
  if (sent == length) return;
  // A purge or a close emptied the transmit side meanwhile: the rest goes
  // with what it dropped.
  if (s.tx_flushes != flushes) return;
  if (KeepsTransmit(port) && !port.write_thread.exit.load()) {
    s.tx_carry.assign(chunk + sent, chunk + length);
    s.tx_carry_start = start + sent;
    return;
  }
  std::uint64_t dropped_end = start + length;
  if (LinkDataGeneration(port) == connection) {
    dropped_end = s.tx_put;
    s.tx.Flush();
    s.tx_taken = s.tx_put;
  }
  if (!s.current_write || Overlap(start + sent, dropped_end, own_start, own_end) == 0) return;
  s.write_lost = true;
  CompleteCurrentLocked(port, STATUS_TIMEOUT, done);
  if (!s.current_write) StartNextWriteLocked(port, done);
}

// The data connection is down: a current write with bytes still to take
// cannot go on and ends with a time-out; bytes of it still waiting in the
// ring go with the connection, so it then reports those that were sent.
void EndWriteOnDeadLinkLocked(PortExtension& port, Completions& done) {
  SerialState& s = port.serial;
  if (port.data.Connected() || !s.current_write || s.write_left == 0 || s.write_lost) return;
  const std::uint64_t own_start = s.write_ring_start, own_end = s.write_ring_start + s.write_ring_count;
  s.write_lost = Overlap(s.tx_taken, s.tx_put, own_start, own_end) > 0;
  CompleteCurrentLocked(port, STATUS_TIMEOUT, done);
  if (!s.current_write) StartNextWriteLocked(port, done);
}

// Sends the TX ring out, refilling it from the current write.
void PumpTransmit(PortExtension& port, std::uint8_t* chunk) {
  for (;;) {
    std::size_t length = 0;
    std::uint64_t start = 0;
    std::uint64_t connection = 0;
    std::uint64_t flushes = 0;
    Completions done;
    {
      std::lock_guard lock(port.cancel_lock);
      SerialState& s = port.serial;
      // Read before the bytes are taken: a connection that comes after it
      // never gets them from SendChunk.
      connection = LinkDataGeneration(port);
      // Held for the link, nothing is taken now; the release wakes us.
      if (!TransmitHeldLocked(port)) {
        EndWriteOnDeadLinkLocked(port, done);  // before a chunk is out: all not sent counts
        if (!s.tx_carry.empty()) {
          start = s.tx_carry_start;
          length = s.tx_carry.size();
          std::copy(s.tx_carry.begin(), s.tx_carry.end(), chunk);
          s.tx_carry.clear();
        } else if (s.tx.Allocated()) {
          start = s.tx_taken;
          length = s.tx.Take(chunk, kSendChunk);
          s.tx_taken += length;
        }
        flushes = s.tx_flushes;
        // Set before the next write may start: it must not be sent at once
        // ahead of this chunk.
        s.tx_busy = length > 0;
      }
      MoveLocked(port, done);
      CompleteIfTakenLocked(port, done);
    }
    RunCompletions(done);
    if (length == 0) return;
    std::size_t sent = SendChunk(port, chunk, length, connection);
    {
      std::lock_guard lock(port.cancel_lock);
      SerialState& s = port.serial;
      s.tx_busy = false;
      s.stats[1] += static_cast<DWORD>(sent);
      AccountChunkLocked(port, chunk, start, length, sent, connection, flushes, done);
    }
    RunCompletions(done);
  }
}

// Classical mode: waits until the server's output queue is empty, the
// write is gone, or its total timeout passed. A lost connection ends the
// wait too (all of the write went out; the reconnect flushes the server).
void AwaitServerDrained(PortExtension& port, const kernel::IrpPtr& irp) {
  auto gone = [&port, &irp] {  // under the cancel lock
    return port.serial.current_write != irp || TransmitHeldLocked(port);
  };
  while (port.command.Connected() && !port.write_thread.exit.load()) {
    {
      std::lock_guard lock(port.cancel_lock);
      if (gone()) return;
    }
    auto count = sio::SioWaitOQueue(port, static_cast<DWORD>(lv::timing::kDrvClassicalDrainWait.real.count()), gone);
    if (count && *count == 0) return;
  }
}

// Classical mode: ends the current write once all of it is sent and the
// server's output queue is empty (or the command connection went down).
void FinishClassicalWrite(PortExtension& port) {
  if (!Classical(port)) return;
  kernel::IrpPtr irp;
  {
    std::lock_guard lock(port.cancel_lock);
    SerialState& s = port.serial;
    irp = s.current_write;
    if (!irp || s.write_left != 0 || s.tx.Queued() != 0 || s.tx_busy || !s.tx_carry.empty()) return;
  }
  AwaitServerDrained(port, irp);
  Completions done;
  {
    std::lock_guard lock(port.cancel_lock);
    SerialState& s = port.serial;
    if (s.current_write != irp || port.write_thread.exit.load()) return;
    CompleteCurrentLocked(port, s.write_lost ? STATUS_TIMEOUT : STATUS_SUCCESS, done);
    if (!s.current_write) StartNextWriteLocked(port, done);
  }
  RunCompletions(done);
}

// Under the cancel lock: the transmit thread has something to do.
bool TransmitWorkLocked(const PortExtension& port) {
  const SerialState& s = port.serial;
  if (!s.tx.Allocated() || TransmitHeldLocked(port)) return false;
  return s.tx.Queued() != 0 || !s.tx_carry.empty() || (s.current_write && s.write_left != 0 && !s.write_lost);
}

}  // namespace

NTSTATUS SerialWrite(PortExtension& port, const kernel::IrpPtr& irp) {
  if (irp->major() == kernel::IrpMajor::kWrite && irp->input.empty()) {
    irp->Complete(STATUS_SUCCESS, 0);
    return STATUS_SUCCESS;
  }
  Completions done;
  {
    std::lock_guard lock(port.cancel_lock);
    if (!irp->SetCancelRoutine([&port](const kernel::IrpPtr& cancelled) { WriteCancel(port, cancelled); })) {
      done.push_back({irp, STATUS_CANCELLED, 0});
    } else {
      if (IsImmediate(irp)) port.serial.immediate_pending = true;
      port.serial.write_queue.push_back(irp);
      StartNextWriteLocked(port, done);
    }
  }
  RunCompletions(done);
  return STATUS_PENDING;
}

NTSTATUS SerialFlush(PortExtension& port, const kernel::IrpPtr& irp) { return SerialWrite(port, irp); }

std::size_t PendingWriteBytesLocked(PortExtension& port) {
  std::size_t total = port.serial.write_left;
  for (const auto& irp : port.serial.write_queue) total += irp->input.size();
  return total;
}

void TeskWriteTimeout(PortExtension& port) {
  Completions done;
  {
    std::lock_guard lock(port.cancel_lock);
    SerialState& s = port.serial;
    if (!s.current_write || !s.write_deadline) return;
    if (Clock::now() < *s.write_deadline) {
      ArmWriteTimerLocked(port);
      return;
    }
    CompleteCurrentLocked(port, STATUS_TIMEOUT, done);
    if (!s.current_write) StartNextWriteLocked(port, done);
  }
  RunCompletions(done);
}

bool TransmitHeldLocked(const PortExtension& port) {
  return KeepsTransmit(port) && (port.serial.tx_hold || !port.command.Connected() || !port.data.Connected());
}

void SerialHoldTransmit(PortExtension& port) {
  std::lock_guard lock(port.cancel_lock);
  port.serial.tx_hold = true;
}

void SerialReleaseTransmit(PortExtension& port) {
  Completions done;
  {
    std::lock_guard lock(port.cancel_lock);
    port.serial.tx_hold = false;
    WakeTransmitLocked(port, done);
  }
  RunCompletions(done);
}

void SerialWakeTransmit(PortExtension& port) {
  Completions done;
  {
    std::lock_guard lock(port.cancel_lock);
    WakeTransmitLocked(port, done);
  }
  RunCompletions(done);
}

void SerialStopWriteTimer(PortExtension& port) {
  port.globals->timers.CancelTimer(port.write_timer);
  port.globals->timers.Flush();
}

void ThreadWrite(PortExtension& port) {
  ThreadBlock& block = port.write_thread;
  std::vector<std::uint8_t> chunk(kSendChunk);
  for (;;) {
    bool idle = false;
    {
      std::lock_guard lock(port.cancel_lock);
      idle = !TransmitWorkLocked(port);
      port.serial.tx_thread_idle = idle;
    }
    if (idle) block.wake.Wait();
    if (block.exit.load()) break;
    PumpTransmit(port, chunk.data());
    FinishClassicalWrite(port);
  }
}

}  // namespace lvdrv::serial
