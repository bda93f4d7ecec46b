// One handle to a port device, reached the way a program reaches it: the
// I/O manager's open (name lookup, exclusive check, the create request),
// requests through the driver's dispatch routines, cleanup and close.
//
// The bridge knows the driver only through this handle.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lvdrv/kernel/device.h"

namespace lvdrv::ptybridge {

using Bytes = std::vector<std::uint8_t>;

struct Result {
  NTSTATUS status = STATUS_SUCCESS;
  std::size_t information = 0;
  Bytes output;
};

class PortHandle {
 public:
  explicit PortHandle(kernel::DriverObject& driver) : driver_(driver) {}
  ~PortHandle() { Close(); }
  PortHandle(const PortHandle&) = delete;
  PortHandle& operator=(const PortHandle&) = delete;

  // Opens "\\.\COMn"; waits for the driver's open to end.
  NTSTATUS Open(const std::string& name);
  bool IsOpen() const { return device_ != nullptr; }
  // Cleanup (every request still pending completes) and close.
  void Close();

  // Runs one request to its end.
  Result Call(kernel::IrpMajor major, DWORD code = 0, const Bytes& input = {}, DWORD output_length = 0);
  Result Ioctl(DWORD code, const Bytes& input = {}, DWORD output_length = 0) {
    return Call(kernel::IrpMajor::kDeviceControl, code, input, output_length);
  }
  // Starts one request; `done` runs once, on the completing thread.
  kernel::IrpPtr Start(kernel::IrpMajor major, DWORD code, Bytes input, DWORD output_length,
                       std::function<void(kernel::Irp&)> done);

 private:
  kernel::DriverObject& driver_;
  kernel::DevicePtr device_;
};

}  // namespace lvdrv::ptybridge
