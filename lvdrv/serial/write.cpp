// The write path: the write queue (writes, flushes, immediate characters),
// the TX ring and the transmit thread.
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

std::uint64_t NowMs() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

bool IsImmediate(const kernel::IrpPtr& irp) {
  return irp->major() == kernel::IrpMajor::kDeviceControl && irp->code() == IOCTL_SERIAL_IMMEDIATE_CHAR;
}

bool Classical(const PortExtension& port) { return (port.config.transmission_mode & 1) != 0; }

// Moves what fits of the current write into the TX ring.
void MoveLocked(PortExtension& port) {
  SerialState& s = port.serial;
  if (!s.current_write || s.write_left == 0) return;
  const auto& data = s.current_write->input;
  std::size_t stored = s.tx.Put(data.data() + s.write_moved, s.write_left);
  s.write_moved += stored;
  s.write_left -= stored;
  if (stored > 0) port.write_thread.wake.Release();
}

// Completes the current write with the bytes moved (0 for an immediate
// character) less those lost with a dead connection.
void CompleteCurrentLocked(PortExtension& port, NTSTATUS status, Completions& done) {
  SerialState& s = port.serial;
  kernel::IrpPtr irp = s.current_write;
  std::size_t moved = s.write_moved - (s.write_dropped < s.write_moved ? s.write_dropped : s.write_moved);
  if (IsImmediate(irp)) {
    moved = 0;
    s.immediate_pending = false;
  }
  // When a cancel has it, the cancel routine completes it and goes on.
  if (Finish(done, irp, status, moved)) s.current_write.reset();
}

std::uint64_t WriteDeadline(PortExtension& port, std::size_t length) {
  std::lock_guard lock(port.timeouts_lock);
  std::uint64_t total = TotalTimeoutMs(length, port.timeouts.write_multiplier, port.timeouts.write_constant);
  return total == 0 ? 0 : NowMs() + total;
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
    if (!port.data.Connected()) {
      Finish(done, irp, STATUS_TIMEOUT, 0);
      continue;
    }
    s.current_write = irp;
    s.write_moved = s.write_dropped = 0;
    s.write_left = irp->input.size();
    s.write_deadline_ms = WriteDeadline(port, s.write_left);
    MoveLocked(port);
    if (s.write_left == 0 && !Classical(port)) CompleteCurrentLocked(port, STATUS_SUCCESS, done);
  }
  if (!s.current_write && s.write_queue.empty()) RaiseEventsLocked(port, EV_TXEMPTY, done);
}

// The cancel routine of a queued or current write.
void WriteCancel(PortExtension& port, const kernel::IrpPtr& irp) {
  Completions done;
  std::size_t moved = 0;
  {
    std::lock_guard lock(port.cancel_lock);
    SerialState& s = port.serial;
    if (s.current_write == irp) {
      moved = IsImmediate(irp) ? 0 : s.write_moved;
      if (IsImmediate(irp)) s.immediate_pending = false;
      s.current_write.reset();
      s.write_left = 0;
      StartNextWriteLocked(port, done);
    } else {
      std::erase(s.write_queue, irp);
    }
  }
  irp->Complete(STATUS_CANCELLED, moved);
  RunCompletions(done);
}

// Sends one chunk; a failed send is retried every 20 ms while the command
// connection is up; the bytes finally not sent.
std::size_t SendChunk(PortExtension& port, const std::uint8_t* bytes, std::size_t length) {
  std::size_t done = 0;
  for (;;) {
    std::size_t sent = 0;
    LinkWriteDataTcp1(port, bytes + done, length - done, sent);
    done += sent;
    if (done == length) break;
    if (port.write_thread.exit.load() || !port.command.Connected() ||
        (port.flags.load() & kPortSessionOpen) == 0) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::lock_guard lock(port.cancel_lock);
  port.serial.stats[1] += static_cast<DWORD>(done);
  return length - done;
}

// Sends the TX ring out, refilling it from the current write.
void PumpTransmit(PortExtension& port, std::uint8_t* chunk) {
  for (;;) {
    std::size_t length = 0;
    Completions done;
    {
      std::lock_guard lock(port.cancel_lock);
      SerialState& s = port.serial;
      if (s.tx.Allocated()) length = s.tx.Take(chunk, kSendChunk);
      s.tx_busy = length > 0;
    }
    if (length == 0) return;
    std::size_t lost = SendChunk(port, chunk, length);
    {
      std::lock_guard lock(port.cancel_lock);
      SerialState& s = port.serial;
      s.tx_busy = false;
      if (s.current_write) s.write_dropped += lost;
      bool had_left = s.write_left > 0;
      MoveLocked(port);
      if (s.current_write && had_left && s.write_left == 0 && !Classical(port)) {
        CompleteCurrentLocked(port, STATUS_SUCCESS, done);
        StartNextWriteLocked(port, done);
      }
    }
    RunCompletions(done);
  }
}

// Classical mode: waits until the server's output queue is empty, the
// write is gone, or its total timeout passed.
void AwaitServerDrained(PortExtension& port, const kernel::IrpPtr& irp) {
  while (port.command.Connected() && !port.write_thread.exit.load()) {
    {
      std::lock_guard lock(port.cancel_lock);
      if (port.serial.current_write != irp) return;
      if (port.serial.write_deadline_ms != 0 && NowMs() >= port.serial.write_deadline_ms) return;
    }
    auto count = sio::SioWaitOQueue(port, static_cast<DWORD>(lv::timing::kDrvClassicalDrainWait.real.count()));
    if (count && *count == 0) return;
  }
}

// Ends the current write once all of it is sent, or when it timed out.
void FinishCurrentWrite(PortExtension& port) {
  kernel::IrpPtr irp;
  bool all_moved = false;
  {
    std::lock_guard lock(port.cancel_lock);
    SerialState& s = port.serial;
    irp = s.current_write;
    if (!irp) return;
    all_moved = s.write_left == 0 && s.tx.Queued() == 0 && !s.tx_busy;
  }
  if (all_moved && Classical(port)) AwaitServerDrained(port, irp);
  Completions done;
  {
    std::lock_guard lock(port.cancel_lock);
    SerialState& s = port.serial;
    if (s.current_write != irp) return;
    bool expired = s.write_deadline_ms != 0 && NowMs() >= s.write_deadline_ms;
    if (all_moved && !expired) {
      // Classical: the answer came, or the command connection went down;
      // either way nothing is left, so only bytes dropped on the way make
      // it a time-out.
      CompleteCurrentLocked(port, s.write_dropped == 0 ? STATUS_SUCCESS : STATUS_TIMEOUT, done);
    } else if (expired || (s.write_left > 0 && !port.data.Connected())) {
      CompleteCurrentLocked(port, STATUS_TIMEOUT, done);
    }
    if (!s.current_write) StartNextWriteLocked(port, done);
  }
  RunCompletions(done);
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

void ThreadWrite(PortExtension& port) {
  ThreadBlock& block = port.write_thread;
  std::vector<std::uint8_t> chunk(kSendChunk);
  for (;;) {
    bool current = false;
    {
      std::lock_guard lock(port.cancel_lock);
      current = port.serial.current_write != nullptr;
    }
    if (current) {
      block.wake.Wait(std::chrono::milliseconds(10));
    } else {
      block.wake.Wait();
    }
    if (block.exit.load()) break;
    PumpTransmit(port, chunk.data());
    FinishCurrentWrite(port);
  }
}

}  // namespace lvdrv::serial
