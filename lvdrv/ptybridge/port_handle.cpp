#include "lvdrv/ptybridge/port_handle.h"

namespace lvdrv::ptybridge {

NTSTATUS PortHandle::Open(const std::string& name) {
  Close();
  kernel::DevicePtr device;
  NTSTATUS status = driver_.objects.OpenHandle(name, device);
  if (!NT_SUCCESS(status)) return status;
  auto irp = kernel::Irp::Make(kernel::IrpMajor::kCreate);
  kernel::IoCallDriver(*device, irp);
  irp->WaitForCompletion();
  if (!NT_SUCCESS(irp->status())) {
    driver_.objects.CloseHandle(device);
    return irp->status();
  }
  device_ = device;
  return STATUS_SUCCESS;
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
  kernel::IoCallDriver(*device_, irp);
  irp->WaitForCompletion();
  Result result{irp->status(), irp->information(), irp->output};
  if (result.output.size() > result.information) result.output.resize(result.information);
  return result;
}

kernel::IrpPtr PortHandle::Start(kernel::IrpMajor major, DWORD code, Bytes input, DWORD output_length,
                                 std::function<void(kernel::Irp&)> done) {
  auto irp = kernel::Irp::Make(major, code);
  irp->input = std::move(input);
  irp->output_length = output_length;
  irp->SetCompletionRoutine(std::move(done));
  if (!device_) {
    irp->Complete(STATUS_INVALID_DEVICE_STATE);
    return irp;
  }
  kernel::IoCallDriver(*device_, irp);
  return irp;
}

}  // namespace lvdrv::ptybridge
