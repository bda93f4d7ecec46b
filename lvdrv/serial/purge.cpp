// Wait masks and purge.
#include <chrono>
#include <thread>

#include "lvdrv/main/driver.h"
#include "lvdrv/serial/serial.h"
#include "lvdrv/serial/serial_ioctl.h"
#include "lvdrv/sio/commands.h"
#include "lvdrv/tesk/session.h"
#include "platform/time/time_constants.h"

namespace lvdrv::serial {
namespace {

// Cancels every queued and the current request of one queue.
void CancelAll(PortExtension& port, std::deque<kernel::IrpPtr>& queue, kernel::IrpPtr& current) {
  std::vector<kernel::IrpPtr> parked;
  {
    std::lock_guard lock(port.cancel_lock);
    parked.assign(queue.begin(), queue.end());
    if (current) parked.push_back(current);
  }
  for (const auto& irp : parked) irp->Cancel();
}

// Repeats command 53 until the chosen count was 0 in three answers in a
// row or the same in six; a failed 53 ends the loop (false), so that the
// caller falls back to command 20.
bool CleanServerBuffer(PortExtension& port, std::uint8_t direction) {
  int previous = -1;
  int repeats = 0;
  while (port.data.Connected()) {
    auto counts = sio::VosiFuncCleanBufferStart(port, direction,
                                                static_cast<DWORD>(lv::timing::kDrvPurgeCleanWait.real.count()));
    if (!counts) return false;
    if (direction == 0) {
      std::lock_guard lock(port.cancel_lock);
      port.serial.rx.Flush();
    }
    int count = direction == 1 ? counts->first : counts->second;
    repeats = count == previous ? repeats + 1 : 1;
    previous = count;
    if ((count == 0 && repeats >= 3) || repeats >= 6) return true;
  }
  return true;
}

bool SupportsClean(PortExtension& port) {
  std::lock_guard lock(port.cancel_lock);
  return port.serial.command.supports_clean;
}

// Empties the RX ring until it stayed empty at two checks in a row; at
// most ten rounds, since a device that keeps sending never lets it settle.
void SettleReceive(PortExtension& port) {
  const auto step = lv::timing::Scaled(lv::timing::kDrvPurgeSettle);
  int empty_checks = 0;
  for (int round = 0; round < 10 && empty_checks < 2; ++round) {
    {
      std::lock_guard lock(port.cancel_lock);
      empty_checks = port.serial.rx.Queued() == 0 ? empty_checks + 1 : 0;
      port.serial.rx.Flush();
    }
    ThreadForceReadPoll(port);
    std::this_thread::sleep_for(step);
  }
}

// The bridge's receive clear: the RX ring, then the server's receive
// buffer, ended with its answer, so that what the program writes next is
// not dropped with it. No settle: the bridge drops what reached the port
// before the answer, and what comes after is the program's.
void ClearReceiveAnswered(PortExtension& port) {
  {
    std::lock_guard lock(port.cancel_lock);
    port.serial.rx.Flush();
  }
  sio::SioFlush(port, sio::kFlushReceive);
}

// A program's receive clear: the server's receive buffer cleaned (or
// flushed), then the RX ring emptied until it stays empty.
void ClearReceiveSettled(PortExtension& port) {
  bool supported = SupportsClean(port);
  bool cleaned = supported && CleanServerBuffer(port, 0);
  if (cleaned) std::this_thread::sleep_for(lv::timing::Scaled(lv::timing::kDrvPurgeSettle));
  if (!cleaned) sio::SioFlush(port, sio::kFlushReceive);
  SettleReceive(port);
  if (supported) sio::VosiFuncCleanBufferStop(port);
  ThreadForceReadPoll(port);
}

// `settle`: the receive clear as a program's purge has it
// (ClearReceiveSettled); else the bridge's (ClearReceiveAnswered).
void IoctlStartPurge(PortExtension& port, DWORD mask, bool settle) {
  SerialState& s = port.serial;
  if (mask & SERIAL_PURGE_TXABORT) CancelAll(port, s.write_queue, s.current_write);
  if (mask & SERIAL_PURGE_TXCLEAR) {
    LibTxBufferFlush(port);
    bool cleaned = SupportsClean(port) && CleanServerBuffer(port, 1);
    if (cleaned) {
      sio::VosiFuncCleanBufferStop(port);
    } else {
      sio::SioFlush(port, sio::kFlushTransmit);
    }
  }
  if (mask & SERIAL_PURGE_RXABORT) CancelAll(port, s.read_queue, s.current_read);
  if (mask & SERIAL_PURGE_RXCLEAR) {
    if (settle) {
      ClearReceiveSettled(port);
    } else {
      ClearReceiveAnswered(port);
    }
  }
}

void PurgeCancel(PortExtension& port, const kernel::IrpPtr& irp) {
  {
    std::lock_guard lock(port.cancel_lock);
    std::erase(port.serial.purge_queue, irp);
  }
  irp->Complete(STATUS_CANCELLED);
}

void WaitCancel(PortExtension& port, const kernel::IrpPtr& irp) {
  {
    std::lock_guard lock(port.cancel_lock);
    if (port.serial.pending_wait == irp) port.serial.pending_wait.reset();
  }
  irp->Complete(STATUS_CANCELLED);
}

DWORD U32(const std::vector<std::uint8_t>& in) {
  return static_cast<DWORD>(in[0] | in[1] << 8 | in[2] << 16) | static_cast<DWORD>(in[3]) << 24;
}

}  // namespace

NTSTATUS SerialQueuePurge(PortExtension& port, const kernel::IrpPtr& irp) {
  if (irp->input.size() < 4) return irp->Complete(STATUS_BUFFER_TOO_SMALL), STATUS_BUFFER_TOO_SMALL;
  DWORD mask = U32(irp->input);
  if (mask == 0 || mask >= 16) return irp->Complete(STATUS_INVALID_PARAMETER), STATUS_INVALID_PARAMETER;
  {
    std::lock_guard lock(port.cancel_lock);
    if (!irp->SetCancelRoutine([&port](const kernel::IrpPtr& cancelled) { PurgeCancel(port, cancelled); })) {
      irp->Complete(STATUS_CANCELLED);
      return STATUS_CANCELLED;
    }
    port.serial.purge_queue.push_back(irp);
  }
  if (!port.ctrl_thread.Queue({kCtrlPurge, nullptr})) irp->Cancel();
  return STATUS_PENDING;
}

void IoctlRunPurges(PortExtension& port) {
  for (;;) {
    kernel::IrpPtr irp;
    {
      std::lock_guard lock(port.cancel_lock);
      if (port.serial.purge_queue.empty()) return;
      irp = port.serial.purge_queue.front();
      // Running, it can no longer be cancelled: the purge is bounded.
      if (!irp->ClearCancelRoutine()) return;
      port.serial.purge_queue.pop_front();
    }
    IoctlStartPurge(port, U32(irp->input), irp->code() == IOCTL_SERIAL_PURGE);
    irp->Complete(STATUS_SUCCESS);
  }
}

NTSTATUS SerialSetWaitMask(PortExtension& port, const kernel::IrpPtr& irp) {
  if (irp->input.size() < 4) return irp->Complete(STATUS_BUFFER_TOO_SMALL), STATUS_BUFFER_TOO_SMALL;
  DWORD mask = U32(irp->input);
  if (mask >= 0x2000) return irp->Complete(STATUS_INVALID_PARAMETER), STATUS_INVALID_PARAMETER;
  Completions done;
  {
    std::lock_guard lock(port.cancel_lock);
    SerialState& s = port.serial;
    if (s.pending_wait) {
      s.pending_wait->output.assign(4, 0);
      if (Finish(done, s.pending_wait, STATUS_SUCCESS, 4)) s.pending_wait.reset();
    }
    s.pending_events &= mask;
    s.wait_mask = mask;
  }
  RunCompletions(done);
  irp->Complete(STATUS_SUCCESS);
  return STATUS_SUCCESS;
}

NTSTATUS SerialWaitOnMask(PortExtension& port, const kernel::IrpPtr& irp) {
  if (irp->output_length < 4) return irp->Complete(STATUS_BUFFER_TOO_SMALL), STATUS_BUFFER_TOO_SMALL;
  Completions done;
  {
    std::lock_guard lock(port.cancel_lock);
    SerialState& s = port.serial;
    if (s.wait_mask == 0 || s.pending_wait) {
      done.push_back({irp, STATUS_INVALID_PARAMETER, 0});
    } else if (!irp->SetCancelRoutine([&port](const kernel::IrpPtr& cancelled) { WaitCancel(port, cancelled); })) {
      done.push_back({irp, STATUS_CANCELLED, 0});
    } else {
      s.pending_wait = irp;
      // Events that came before the wait complete it at once.
      DWORD pending = s.pending_events;
      s.pending_events = 0;
      RaiseEventsLocked(port, pending, done);
    }
  }
  RunCompletions(done);
  return STATUS_PENDING;
}

}  // namespace lvdrv::serial
