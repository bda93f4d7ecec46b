// The read path: the fast path, the read queue and the read-request
// thread with the interval and total timeouts. Line input and peek
// requests queue behind the reads.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>

#include "lvdrv/link/link.h"
#include "lvdrv/main/driver.h"
#include "lvdrv/serial/serial.h"
#include "lvdrv/serial/serial_ioctl.h"
#include "lvdrv/tesk/session.h"

namespace lvdrv::serial {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

SerialTimeouts Timeouts(PortExtension& port) {
  std::lock_guard lock(port.timeouts_lock);
  return port.timeouts;
}

bool Immediate(const SerialTimeouts& t) {
  return t.read_interval == MAXDWORD && t.read_multiplier == 0 && t.read_constant == 0;
}

// How one queued read ends, from its timeouts.
struct ReadPlan {
  bool immediate = false;
  bool return_on_data = false;
  std::optional<Clock::time_point> total_deadline;
  // Silence after a byte that ends the read, measured in time.
  std::optional<milliseconds> interval;
};

std::optional<Clock::time_point> TotalDeadline(std::uint64_t length, DWORD multiplier, DWORD constant) {
  if (multiplier == MAXDWORD) multiplier = 0;
  return Clock::now() + milliseconds(TotalTimeoutMs(length, multiplier, constant));
}

ReadPlan PlanRead(const SerialTimeouts& t, std::size_t length) {
  ReadPlan plan;
  if (t.read_interval != 0 && t.read_interval != MAXDWORD) plan.interval = milliseconds(t.read_interval);
  if (t.read_interval == MAXDWORD) {
    if (t.read_multiplier == 0 && t.read_constant == 0) {
      plan.immediate = true;
    } else if (t.read_constant != MAXDWORD) {
      plan.return_on_data = true;
      plan.total_deadline = TotalDeadline(length, t.read_multiplier, t.read_constant);
    }
  } else if (t.read_multiplier != 0 || t.read_constant != 0) {
    plan.total_deadline = TotalDeadline(length, t.read_multiplier, t.read_constant);
  }
  return plan;
}

bool IsPrivate(const kernel::IrpPtr& irp, DWORD code) {
  return irp->major() == kernel::IrpMajor::kDeviceControl && irp->code() == code;
}

std::size_t Append(SerialState& s, const kernel::IrpPtr& irp, std::size_t wanted) {
  std::size_t at = irp->output.size();
  irp->output.resize(at + wanted);
  std::size_t got = s.rx.Take(irp->output.data() + at, wanted);
  irp->output.resize(at + got);
  return got;
}

// Line input: up to and including the terminator when it is there, else
// the whole output length when that many are queued, else nothing.
std::size_t ServeLineInputLocked(SerialState& s, const kernel::IrpPtr& irp) {
  long at = s.rx.Find(irp->input[0]);
  std::size_t limit = irp->output_length;
  if (at >= 0) return Append(s, irp, static_cast<std::size_t>(at) + 1 < limit ? static_cast<std::size_t>(at) + 1 : limit);
  return s.rx.Queued() >= limit ? Append(s, irp, limit) : 0;
}

void ReadCancel(PortExtension& port, const kernel::IrpPtr& irp) {
  std::size_t held = 0;
  {
    std::lock_guard lock(port.cancel_lock);
    SerialState& s = port.serial;
    if (s.current_read == irp) {
      s.current_read.reset();
      held = irp->output.size();
    } else {
      std::erase(s.read_queue, irp);
    }
  }
  port.rx_changed.notify_all();  // the read thread lets go of it
  irp->Complete(STATUS_CANCELLED, held);
}

// Serves the current read until it completes or is cancelled. Between
// looks at the RX ring the thread sleeps until bytes arrive (the receive
// side notifies), the request is cancelled, or a timeout falls due.
void RunRead(PortExtension& port, const kernel::IrpPtr& irp) {
  const SerialTimeouts t = Timeouts(port);
  const std::size_t length = irp->output_length;
  const ReadPlan plan = PlanRead(t, length);
  std::optional<Clock::time_point> last_byte;
  for (;;) {
    Completions done;
    bool finished = false;
    {
      std::unique_lock lock(port.cancel_lock);
      SerialState& s = port.serial;
      if (port.read_thread.exit.load()) return;  // cleanup cancels it
      if (s.current_read != irp) return;         // cancelled
      std::size_t got = 0;
      if (IsPrivate(irp, IOCTL_LVDRV_LINE_INPUT)) {
        ServeLineInputLocked(s, irp);
        finished = true;
      } else if (IsPrivate(irp, IOCTL_LVDRV_PEEK)) {
        irp->output.resize(length);
        irp->output.resize(s.rx.View(irp->output.data(), length));
        finished = true;
      } else {
        got = Append(s, irp, length - irp->output.size());
      }
      NTSTATUS status = STATUS_SUCCESS;
      std::optional<Clock::time_point> wake_at;
      if (!finished) {
        const auto now = Clock::now();
        if (got > 0) last_byte = now;
        const bool any = last_byte.has_value();
        const bool full = irp->output.size() == length;
        const bool interval_out = plan.interval && any && now - *last_byte >= *plan.interval;
        const bool total_out = plan.total_deadline && now >= *plan.total_deadline;
        finished = full || plan.immediate || (plan.return_on_data && any) || interval_out || total_out;
        if (!full && !plan.immediate && !(plan.return_on_data && any)) status = STATUS_TIMEOUT;
        if (plan.total_deadline) wake_at = plan.total_deadline;
        if (plan.interval && any && (!wake_at || *last_byte + *plan.interval < *wake_at)) {
          wake_at = *last_byte + *plan.interval;
        }
      }
      if (finished && Finish(done, irp, status, irp->output.size())) s.current_read.reset();
      if (finished && s.current_read == irp) finished = false;  // the cancel routine has it
      if (!finished) {
        if (wake_at) {
          port.rx_changed.wait_until(lock, *wake_at);
        } else {
          port.rx_changed.wait(lock);
        }
      }
    }
    ThreadWakeupReadPoll(port);
    RunCompletions(done);
    if (finished) return;
  }
}

}  // namespace

NTSTATUS SerialRead(PortExtension& port, const kernel::IrpPtr& irp) {
  const bool is_read = irp->major() == kernel::IrpMajor::kRead;
  if (is_read && irp->output_length == 0) {
    irp->Complete(STATUS_SUCCESS, 0);
    return STATUS_SUCCESS;
  }
  if (irp->IsCancelled()) {
    irp->Complete(STATUS_CANCELLED);
    return STATUS_CANCELLED;
  }
  const SerialTimeouts t = Timeouts(port);
  bool queued = false;
  {
    std::lock_guard lock(port.cancel_lock);
    SerialState& s = port.serial;
    const std::size_t length = irp->output_length;
    bool fast = is_read && s.read_counter80 < 1024 && s.read_queue.empty() && !s.current_read &&
                (s.rx.Queued() >= length || Immediate(t));
    if (fast) {
      std::size_t got = Append(s, irp, length);
      s.read_counter80 = length == 80 ? s.read_counter80 + static_cast<DWORD>(got) : 0;
    } else {
      if (!irp->SetCancelRoutine([&port](const kernel::IrpPtr& cancelled) { ReadCancel(port, cancelled); })) {
        irp->Complete(STATUS_CANCELLED);
        return STATUS_CANCELLED;
      }
      s.read_queue.push_back(irp);
      queued = true;
    }
  }
  if (queued) {
    port.read_thread.wake.Release();
    return STATUS_PENDING;
  }
  ThreadWakeupReadPoll(port);
  irp->Complete(STATUS_SUCCESS, irp->output.size());
  return STATUS_SUCCESS;
}

// 0x1B2F04, the pty bridge's read on demand: what the RX ring holds, then
// what the data connection has now, straight into the request under the
// receive side's rules; never waits. The output starts with the data
// connection's socket (-1 when there is none to watch) and its state.
NTSTATUS SerialReadNow(PortExtension& port, const kernel::IrpPtr& irp) {
  if (!port.on_demand_reads.load() || irp->output_length < kBridgeReadHeader) {
    irp->Complete(STATUS_INVALID_DEVICE_REQUEST);
    return STATUS_INVALID_DEVICE_REQUEST;
  }
  // The bytes land on the stack first and only what came is copied into
  // the request: a read of one byte costs no 16 KiB buffer to clear.
  constexpr std::size_t kMostAtOnce = 64 * 1024;
  std::uint8_t stage[kMostAtOnce];
  const std::size_t length = std::min(irp->output_length - kBridgeReadHeader, kMostAtOnce);
  std::uint8_t* out = stage;
  Completions done;
  std::size_t got = 0;
  std::size_t from_ring = 0;
  int fd = -1;
  {
    auto receive = LinkLockReceive(port);
    {
      std::lock_guard lock(port.cancel_lock);
      from_ring = got = port.serial.rx.Take(out, length);
    }
    long n = kLinkNoData;
    if (got < length) n = LinkReadData(port, out + got, length - got);
    if (n > 0) {
      std::lock_guard lock(port.cancel_lock);
      got += LibRxStoreLocked(port, out + got, static_cast<std::size_t>(n), false, done);
    }
    // At the end of the stream (or without a socket) there is nothing to
    // watch until the connection comes back.
    if (n != 0 && n != -1) fd = LinkDataSocket(port);
  }
  if (from_ring > 0) ThreadWakeupReadPoll(port);
  DWORD state = port.data.Connected() ? kBridgeDataConnected : 0;
  {
    std::lock_guard lock(port.cancel_lock);
    const SerialState& s = port.serial;
    const bool holds = s.tx.Queued() != 0 || !s.tx_carry.empty() || PendingWriteBytesLocked(port) != 0;
    if (holds && TransmitHeldLocked(port)) state |= kBridgeOutputHeld;
  }
  irp->output.resize(kBridgeReadHeader + got);
  for (int i = 0; i < 4; ++i) {
    irp->output[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<DWORD>(fd) >> (8 * i));
    irp->output[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(state >> (8 * i));
  }
  std::memcpy(irp->output.data() + kBridgeReadHeader, stage, got);
  RunCompletions(done);
  irp->Complete(STATUS_SUCCESS, irp->output.size());
  return STATUS_SUCCESS;
}

void ThreadRead(PortExtension& port) {
  ThreadBlock& block = port.read_thread;
  for (;;) {
    block.wake.Wait();
    if (block.exit.load()) break;
    for (;;) {
      kernel::IrpPtr irp;
      {
        std::lock_guard lock(port.cancel_lock);
        SerialState& s = port.serial;
        if (s.current_read || s.read_queue.empty()) break;
        irp = s.read_queue.front();
        s.read_queue.pop_front();
        s.current_read = irp;
      }
      RunRead(port, irp);
      if (block.exit.load()) return;
    }
  }
}

}  // namespace lvdrv::serial
