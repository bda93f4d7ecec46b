// The driver's control device "\\.\Lvdrvadm", reached through the Win32
// device I/O calls: one open, one request and one close per call.
#pragma once

#include "lvadmin/commap/driver_control.h"
#include "platform/win32/types.h"

namespace lv::commap {

class Win32DriverControl : public DriverControl {
 public:
  ControlResult AddPort(const AdmDevRequest& request) override;
  ControlResult RemovePort(const AdmDevRequest& request) override;
  // The Win32 error of the last failed request, 0 after success.
  DWORD LastError() const { return last_error_; }

 private:
  ControlResult Send(uint32_t code, const AdmDevRequest& request);

  DWORD last_error_ = 0;
};

}  // namespace lv::commap
