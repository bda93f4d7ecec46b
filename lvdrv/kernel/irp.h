// Request packets: one I/O request from its dispatch to its completion.
//
// A request completes exactly once, with a status and a byte count; later
// completions are ignored. Cancelling follows the kernel's protocol: a
// driver that parks a request sets a cancel routine; Cancel() takes that
// routine away and calls it, so that exactly one of the canceller and the
// driver (whichever removes the routine first) completes the request.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win32/ntstatus.h"

namespace lvdrv::kernel {

struct DeviceObject;
class Irp;
using IrpPtr = std::shared_ptr<Irp>;

enum class IrpMajor : std::uint8_t {
  kCreate,
  kClose,
  kRead,
  kWrite,
  kFlush,
  kDeviceControl,
  kQueryInformation,
  kSetInformation,
  kCleanup,
  kShutdown,
  kCount
};

using CancelRoutine = std::function<void(const IrpPtr&)>;
using CompletionRoutine = std::function<void(Irp&)>;

class Irp : public std::enable_shared_from_this<Irp> {
 public:
  Irp(IrpMajor major, DWORD code = 0) : major_(major), code_(code) {}
  static IrpPtr Make(IrpMajor major, DWORD code = 0) { return std::make_shared<Irp>(major, code); }

  IrpMajor major() const { return major_; }
  // The I/O-control code, or the information class of an information request.
  DWORD code() const { return code_; }

  // The buffered request's input and the size of its output buffer.
  std::vector<std::uint8_t> input;
  DWORD output_length = 0;
  // What the driver returns; the first `information` bytes go back.
  std::vector<std::uint8_t> output;

  // Runs once, on the completing thread, after the request is complete.
  void SetCompletionRoutine(CompletionRoutine routine);

  // Completes the request; false (and nothing done) when it was complete.
  bool Complete(NTSTATUS status, std::size_t information = 0);
  bool IsComplete() const;
  NTSTATUS status() const;
  std::size_t information() const;
  void WaitForCompletion() const;
  bool WaitForCompletion(std::chrono::milliseconds limit) const;

  // Parks the request with a cancel routine. False when the request was
  // cancelled already: the caller then completes it (STATUS_CANCELLED).
  bool SetCancelRoutine(CancelRoutine routine);
  // Takes the routine back before completing a parked request. False when a
  // cancel has taken it: the cancel routine completes the request then.
  bool ClearCancelRoutine();
  // Marks the request cancelled and runs its cancel routine, if any.
  void Cancel();
  bool IsCancelled() const;

 private:
  const IrpMajor major_;
  const DWORD code_;
  mutable std::mutex mutex_;
  mutable std::condition_variable completed_cv_;
  CancelRoutine cancel_routine_;
  CompletionRoutine completion_routine_;
  bool cancelled_ = false;
  bool cancel_taken_ = false;
  bool completed_ = false;
  NTSTATUS status_ = STATUS_PENDING;
  std::size_t information_ = 0;
};

}  // namespace lvdrv::kernel
