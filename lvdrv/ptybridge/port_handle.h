// One handle to a port device, reached the way a program reaches it: the
// I/O manager's open (name lookup, exclusive check, the create request),
// requests through the driver's dispatch routines, cleanup and close.
//
// The bridge knows the driver only through this handle. CancelAll, from
// another thread, cancels every request in flight (the open included) and
// refuses later ones but cleanup and close, so that a stop never waits on
// a device.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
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
  explicit PortHandle(kernel::DriverObject& driver) : driver_(driver), live_(std::make_shared<Live>()) {}
  ~PortHandle() { Close(); }
  PortHandle(const PortHandle&) = delete;
  PortHandle& operator=(const PortHandle&) = delete;

  // Opens "\\.\COMn"; waits for the driver's open to end.
  NTSTATUS Open(const std::string& name);
  bool IsOpen() const { return device_ != nullptr; }
  // Cleanup (every request still pending completes) and close.
  void Close();

  // Makes one of the session's own descriptors (`make` returns it, or -1)
  // within what the driver's open promised the session: counted as open
  // from then on, no longer as promised.
  int MakeSessionFile(const std::function<int()>& make);

  // Runs one request to its end.
  Result Call(kernel::IrpMajor major, DWORD code = 0, const Bytes& input = {}, DWORD output_length = 0);
  Result Ioctl(DWORD code, const Bytes& input = {}, DWORD output_length = 0) {
    return Call(kernel::IrpMajor::kDeviceControl, code, input, output_length);
  }
  // Starts one request; `done` runs once, on the completing thread (on
  // this one when the driver completes it at once).
  kernel::IrpPtr Start(kernel::IrpMajor major, DWORD code, Bytes input, DWORD output_length,
                       std::function<void(kernel::Irp&)> done);

  // Any thread: cancels what is in flight and refuses what comes later,
  // cleanup and close excepted.
  void CancelAll();

 private:
  // The requests in flight; shared with their completion routines.
  struct Live {
    std::mutex mutex;
    std::set<kernel::IrpPtr> irps;
    bool cancelling = false;
  };
  // Registers a request before it goes to the driver; false (and the
  // request cancelled) once CancelAll came.
  bool Enter(const kernel::IrpPtr& irp);
  void Leave(const kernel::IrpPtr& irp);

  kernel::DriverObject& driver_;
  kernel::DevicePtr device_;
  std::shared_ptr<Live> live_;
};

}  // namespace lvdrv::ptybridge
