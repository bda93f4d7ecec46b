// The read path: the fast path, the read queue and the read-request
// thread with the interval and total timeouts. Line input and peek
// requests queue behind the reads.
#include <chrono>
#include <optional>

#include "lvdrv/main/driver.h"
#include "lvdrv/serial/serial.h"
#include "lvdrv/serial/serial_ioctl.h"
#include "lvdrv/tesk/session.h"

namespace lvdrv::serial {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
constexpr milliseconds kReadPoll{10};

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
  std::optional<int> interval_polls;  // limit, counted from the first byte
};

std::optional<Clock::time_point> TotalDeadline(std::uint64_t length, DWORD multiplier, DWORD constant) {
  if (multiplier == MAXDWORD) multiplier = 0;
  return Clock::now() + milliseconds(TotalTimeoutMs(length, multiplier, constant));
}

ReadPlan PlanRead(const SerialTimeouts& t, std::size_t length) {
  ReadPlan plan;
  if (t.read_interval != 0 && t.read_interval != MAXDWORD) plan.interval_polls = static_cast<int>(t.read_interval / 10 + 1);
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
  port.read_thread.wake.Release();
  irp->Complete(STATUS_CANCELLED, held);
}

// Serves the current read until it completes or is cancelled.
void RunRead(PortExtension& port, const kernel::IrpPtr& irp) {
  const SerialTimeouts t = Timeouts(port);
  const std::size_t length = irp->output_length;
  const ReadPlan plan = PlanRead(t, length);
  int quiet_polls = 0;
  bool any = false;
  for (;;) {
    if (port.read_thread.exit.load()) return;  // cleanup cancels it
    Completions done;
    bool finished = false;
    {
      std::unique_lock lock(port.cancel_lock);
      SerialState& s = port.serial;
      if (s.current_read != irp) return;  // cancelled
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
      if (!finished) {
        any = any || got > 0;
        quiet_polls = got > 0 ? 0 : quiet_polls + 1;
        bool full = irp->output.size() == length;
        bool interval_out = plan.interval_polls && any && quiet_polls >= *plan.interval_polls;
        bool total_out = plan.total_deadline && Clock::now() >= *plan.total_deadline;
        finished = full || plan.immediate || (plan.return_on_data && any) || interval_out || total_out;
        if (!full && !plan.immediate && !(plan.return_on_data && any)) status = STATUS_TIMEOUT;
      }
      if (finished && Finish(done, irp, status, irp->output.size())) s.current_read.reset();
      if (finished && s.current_read == irp) finished = false;  // the cancel routine has it
      if (!finished) port.changed.wait_for(lock, kReadPoll);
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
      port.read_thread.wake.Release();
      return STATUS_PENDING;
    }
  }
  ThreadWakeupReadPoll(port);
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
