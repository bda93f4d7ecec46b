// What the engine's parts share: completions, events, the receive store,
// session reset, cleanup and the abort-on-error rule.
#include <algorithm>
#include <cstring>

#include "lvdrv/main/driver.h"
#include "lvdrv/serial/serial.h"
#include "lvdrv/serial/serial_ioctl.h"
#include "lvdrv/tesk/session.h"

namespace lvdrv::serial {

// Releases each queued semaphore first and then completes each queued request, then empties both
// lists so the same Completions can be filled again. Callers fill it under cancel_lock and run it
// once the lock is released, as LibRxBufferSaveData does.
void RunCompletions(Completions& completions) {
  for (kernel::Semaphore* semaphore : completions.wakes_) semaphore->Release();
  for (auto& c : completions.list_) c.irp->Complete(c.status, c.information);
  completions.wakes_.clear();
  completions.list_.clear();
}

// False when the cancel routine can no longer be taken back: that routine then completes the
// request, so it must not be completed here too. On true the completion is only queued in done and
// happens later, in RunCompletions.
bool Finish(Completions& done, const kernel::IrpPtr& irp, NTSTATUS status, std::size_t information) {
  if (!irp->ClearCancelRoutine()) return false;
  done.push_back({irp, status, information});
  return true;
}

// Caller holds cancel_lock. Only events in wait_mask count, and they gather in pending_events
// until a wait is pending. The wait then gets the gathered mask as 4 little-endian bytes:
// pending_events 0x81 gives {0x81, 0, 0, 0}. When Finish refuses, pending_wait and the gathered
// events stay as they are.
void RaiseEventsLocked(PortExtension& port, DWORD events, Completions& done) {
  SerialState& state = port.serial;
  events &= state.wait_mask;
  if (events == 0) return;
  state.pending_events |= events;
  kernel::IrpPtr wait = state.pending_wait;
  if (!wait) return;
  wait->output.assign(4, 0);
  for (int i = 0; i < 4; ++i) wait->output[i] = static_cast<std::uint8_t>(state.pending_events >> (8 * i));
  if (Finish(done, wait, STATUS_SUCCESS, 4)) {
    state.pending_wait.reset();
    state.pending_events = 0;
  }
}

// Starts a session from scratch under cancel_lock: it allocates fresh rings and zeroes the
// transmit bookkeeping, errors, modem status, wait mask and command state. Baud rate, line
// control, handflow, chars, stats and tx_flushes are not touched here.
void SerialSessionReset(PortExtension& port) {
  std::lock_guard lock(port.cancel_lock);
  SerialState& state = port.serial;
  state.rx.Allocate();
  state.tx.Allocate();
  state.tx_busy = false;
  state.tx_carry.clear();
  state.tx_hold = false;
  state.tx_put = state.tx_taken = 0;
  state.rx_starved = false;
  state.errors = 0;
  state.hold_reasons = 0;
  state.modem_status = 0;
  state.write_left = state.write_moved = state.write_sent = 0;
  state.write_lost = false;
  state.write_ring_start = state.write_ring_count = 0;
  state.wait_mask = 0;
  state.pending_events = 0;
  state.command.poll_byte = -1;
  state.command.slot = 0;
  state.command.reply_length = 0;
  state.command.answer47 = state.command.answer53 = false;
  state.command.owed47 = false;
  state.command.reassembler.Reset();
}

// Only the rings go; a later session gets them back through SerialSessionReset, which allocates
// both again.
void SerialSessionFree(PortExtension& port) {
  std::lock_guard lock(port.cancel_lock);
  port.serial.rx.Free();
  port.serial.tx.Free();
}

std::uint32_t LibRxBufferFreeSpace(PortExtension& port) {
  std::lock_guard lock(port.cancel_lock);
  return port.serial.rx.FreeSpace();
}

// tx_taken is set to tx_put so every byte put counts as taken, the carried bytes go too, and
// tx_flushes counts one more flush.
void LibTxBufferFlush(PortExtension& port) {
  std::lock_guard lock(port.cancel_lock);
  port.serial.tx.Flush();
  port.serial.tx_taken = port.serial.tx_put;
  port.serial.tx_carry.clear();
  ++port.serial.tx_flushes;
}

bool SerialTransmitIdle(PortExtension& port) {
  std::lock_guard lock(port.cancel_lock);
  return port.serial.tx.Queued() == 0 && !port.serial.tx_busy && port.serial.tx_carry.empty();
}

// Caller holds cancel_lock. With SERIAL_NULL_STRIPPING the zero bytes are removed in place: {0x41,
// 0, 0x42} leaves kept = 2 and starts {0x41, 0x42}. The event char is looked for in the kept bytes
// only. With into_ring false every kept byte counts as stored. EV_RXCHAR is raised on every call.
std::size_t LibRxStoreLocked(PortExtension& port, std::uint8_t* bytes, std::size_t length, bool into_ring,
                             Completions& done) {
  SerialState& state = port.serial;
  const bool strip_nulls = (state.handflow.flow_replace & SERIAL_NULL_STRIPPING) != 0;
  DWORD events = 0;
  std::size_t kept = length;
  if (strip_nulls) {
    kept = static_cast<std::size_t>(std::remove(bytes, bytes + length, std::uint8_t{0}) - bytes);
  }
  if (std::memchr(bytes, state.chars.event, kept) != nullptr) events |= EV_RXFLAG;
  std::size_t stored = into_ring ? state.rx.Put(bytes, kept) : kept;
  state.stats[0] += static_cast<DWORD>(stored);
  events |= EV_RXCHAR;
  if (state.rx.Queued() > kRx80Full) events |= EV_RX80FULL;
  RaiseEventsLocked(port, events, done);
  return stored;
}

void LibRxBufferSaveData(PortExtension& port, std::uint8_t* bytes, std::size_t length) {
  Completions done;
  {
    std::lock_guard lock(port.cancel_lock);
    LibRxStoreLocked(port, bytes, length, true, done);
  }
  // A read waiting for bytes looks at the ring again.
  port.rx_changed.notify_all();
  RunCompletions(done);
}

// With SERIAL_ERROR_ABORT set and an error recorded, every request but GET_COMMSTATUS is cancelled
// here. GET_COMMSTATUS reads the errors and sets them to 0 (GetCommStatus), which ends this state.
bool LibSerialCompleteIfError(PortExtension& port, const kernel::IrpPtr& irp) {
  {
    std::lock_guard lock(port.cancel_lock);
    if ((port.serial.handflow.control_handshake & SERIAL_ERROR_ABORT) == 0 || port.serial.errors == 0) return false;
  }
  if (irp->major() == kernel::IrpMajor::kDeviceControl && irp->code() == IOCTL_SERIAL_GET_COMMSTATUS) return false;
  irp->Complete(STATUS_CANCELLED);
  return true;
}

// The requests are gathered under cancel_lock and cancelled after it is released, because cancel
// routines may take cancel_lock themselves, as the drain wait's does. Purges, drain waits and the
// pending wait are left alone here.
void TeskKillAllReadsOrWrites(PortExtension& port) {
  std::vector<kernel::IrpPtr> parked;
  {
    std::lock_guard lock(port.cancel_lock);
    SerialState& state = port.serial;
    for (auto* queue : {&state.write_queue, &state.read_queue}) parked.insert(parked.end(), queue->begin(), queue->end());
    for (const auto& current : {state.current_write, state.current_read}) {
      if (current) parked.push_back(current);
    }
  }
  for (const auto& request : parked) request->Cancel();
}

// Every parked request of the port is cancelled: its cancel routine
// completes it with STATUS_CANCELLED.
NTSTATUS SerialCleanup(PortExtension& port, const kernel::IrpPtr& irp) {
  std::vector<kernel::IrpPtr> parked;
  {
    std::lock_guard lock(port.cancel_lock);
    SerialState& state = port.serial;
    for (auto* queue : {&state.write_queue, &state.read_queue, &state.purge_queue, &state.drain_queue}) {
      parked.insert(parked.end(), queue->begin(), queue->end());
    }
    for (const auto& current : {state.current_write, state.current_read, state.pending_wait}) {
      if (current) parked.push_back(current);
    }
  }
  for (const auto& request : parked) request->Cancel();
  irp->Complete(STATUS_SUCCESS);
  return STATUS_SUCCESS;
}

}  // namespace lvdrv::serial
