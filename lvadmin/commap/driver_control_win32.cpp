#include "lvadmin/commap/driver_control_win32.h"

#include "platform/win32/devio.h"

namespace lv::commap {

ControlResult Win32DriverControl::AddPort(const AdmDevRequest& request) {
  return Send(kIoctlAdmAddPort, request);
}

ControlResult Win32DriverControl::RemovePort(const AdmDevRequest& request) {
  return Send(kIoctlAdmRemovePort, request);
}

ControlResult Win32DriverControl::Send(uint32_t code, const AdmDevRequest& request) {
  HANDLE device = CreateFileA("\\\\.\\Lvdrvadm", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (device == INVALID_HANDLE_VALUE) {
    last_error_ = GetLastError();
    return ControlResult::kNoControlDevice;
  }
  auto bytes = EncodeAdmDevRequest(request);
  DWORD returned = 0;
  // The call is synchronous: it returns once the driver has made or
  // removed the device. Only a result of exactly 1 is success.
  BOOL ok = DeviceIoControl(device, code, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, 0, &returned,
                            nullptr);
  last_error_ = ok == 1 ? 0 : GetLastError();
  CloseHandle(device);
  if (ok == 1) return ControlResult::kOk;
  // The driver says why for the two refusals a user can act on.
  if (code == kIoctlAdmRemovePort && last_error_ == ERROR_BUSY) return ControlResult::kPortInUse;
  if (code == kIoctlAdmAddPort && last_error_ == ERROR_NO_SYSTEM_RESOURCES) return ControlResult::kNoPseudoTerminal;
  if (code == kIoctlAdmAddPort && last_error_ == ERROR_TOO_MANY_OPEN_FILES) return ControlResult::kNoFileRoom;
  return ControlResult::kDriverRefused;
}

}  // namespace lv::commap
