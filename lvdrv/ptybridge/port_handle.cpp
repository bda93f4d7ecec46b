/*
 * Wraps one open of a port device: each request is registered in a shared set before it goes to
 * the driver and leaves it once it completes, so that CancelAll can reach every request in flight
 * from any thread. Call waits for its request; Start returns at once and lets a completion routine
 * remove it, holding the set only weakly so that a completion after the handle is gone touches
 * nothing.
 */
#include "lvdrv/ptybridge/port_handle.h"

namespace lvdrv::ptybridge {

bool PortHandle::Enter(const kernel::IrpPtr& irp) {
  std::lock_guard lock(live_->mutex);
  // Cleanup and close still pass after CancelAll, so that Close can still release the device.
  if (live_->cancelling && irp->major() != kernel::IrpMajor::kCleanup && irp->major() != kernel::IrpMajor::kClose) {
    return false;
  }
  live_->irps.insert(irp);
  return true;
}

void PortHandle::Leave(const kernel::IrpPtr& irp) {
  std::lock_guard lock(live_->mutex);
  live_->irps.erase(irp);
}

void PortHandle::CancelAll() {
  std::vector<kernel::IrpPtr> irps;
  {
    std::lock_guard lock(live_->mutex);
    live_->cancelling = true;
    irps.assign(live_->irps.begin(), live_->irps.end());
  }
  // Cancelled outside the lock, since the completion routine that Start installs locks the same
  // mutex.
  for (const auto& irp : irps) irp->Cancel();
}

NTSTATUS PortHandle::Open(const std::string& name) {
  Close();
  kernel::DevicePtr device;
  NTSTATUS status = driver_.objects.OpenHandle(name, device);
  if (!NT_SUCCESS(status)) return status;
  auto irp = kernel::Irp::Make(kernel::IrpMajor::kCreate);
  // Refused after CancelAll: the handle from OpenHandle is given back and device_ stays empty, so
  // IsOpen stays false.
  if (!Enter(irp)) {
    driver_.objects.CloseHandle(device);
    return STATUS_CANCELLED;
  }
  kernel::IoCallDriver(*device, irp);
  irp->WaitForCompletion();
  Leave(irp);
  if (!NT_SUCCESS(irp->status())) {
    driver_.objects.CloseHandle(device);
    return irp->status();
  }
  device_ = device;
  return STATUS_SUCCESS;
}

int PortHandle::MakeSessionFile(const std::function<int()>& make) {
  return device_ ? kernel::FilesMake(device_->session_files, make) : make();
}

void PortHandle::Close() {
  if (!device_) return;
  Call(kernel::IrpMajor::kCleanup);
  Call(kernel::IrpMajor::kClose);
  driver_.objects.CloseHandle(device_);
  device_.reset();
}

Result PortHandle::Call(kernel::IrpMajor major, DWORD code, const Bytes& input, DWORD output_length) {
  if (!device_) return {STATUS_INVALID_DEVICE_STATE, 0, {}};
  auto irp = kernel::Irp::Make(major, code);
  irp->input = input;
  irp->output_length = output_length;
  if (!Enter(irp)) return {STATUS_CANCELLED, 0, {}};
  kernel::IoCallDriver(*device_, irp);
  irp->WaitForCompletion();
  Leave(irp);
  Result result{irp->status(), irp->information(), std::move(irp->output)};
  // The output is cut to the length the driver reported in information.
  if (result.output.size() > result.information) result.output.resize(result.information);
  return result;
}

kernel::IrpPtr PortHandle::Start(kernel::IrpMajor major, DWORD code, Bytes input, DWORD output_length,
                                 std::function<void(kernel::Irp&)> done) {
  auto irp = kernel::Irp::Make(major, code);
  irp->input = std::move(input);
  irp->output_length = output_length;
  std::weak_ptr<Live> live = live_;
  irp->SetCompletionRoutine([live, done = std::move(done)](kernel::Irp& completed) {
    if (auto l = live.lock()) {
      std::lock_guard lock(l->mutex);
      l->irps.erase(completed.shared_from_this());
    }
    done(completed);
  });
  // With no device, or after CancelAll, the request is completed here, so done still runs once, on
  // this thread.
  if (!device_ || !Enter(irp)) {
    irp->Complete(device_ ? STATUS_CANCELLED : STATUS_INVALID_DEVICE_STATE);
    return irp;
  }
  kernel::IoCallDriver(*device_, irp);
  return irp;
}

}  // namespace lvdrv::ptybridge
