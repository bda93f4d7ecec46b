// The control device, its control thread and the per-COM slot table.
#pragma once

#include <cstdint>

#include "lvdrv/kernel/device.h"
#include "lvdrv/main/port.h"

namespace lvdrv {

struct DriverGlobals;

inline constexpr DWORD IOCTL_LVDRV_ADD_PORT = 0x1B2190;
inline constexpr DWORD IOCTL_LVDRV_REMOVE_PORT = 0x1B2194;
inline constexpr DWORD kAdmDevRequestSize = 24;
inline constexpr const char* kControlDeviceName = "\\lvdrvControl";
inline constexpr const char* kControlLinkName = "\\DosDevices\\LVdrvAdm";

// The fields of an add or remove request the driver reads (offsets 0..13).
struct AdmDevRequest {
  DWORD server_address = 0;
  DWORD port = 0;
  DWORD com_number = 0;
  BYTE transmission_mode = 0;
  BYTE fifo = 0;
};
AdmDevRequest ParseAdmDevRequest(const std::uint8_t* bytes);

bool AdmControlInit(DriverGlobals& globals);
void AdmControlRelease(DriverGlobals& globals);
// Makes the port, tells the front end and logs the port-added code, or
// 0xE0070005. STATUS_TOO_MANY_OPENED_FILES: the open-file limit leaves no
// room for the port, which is not made (named on standard error too);
// STATUS_UNSUCCESSFUL: it could not be made; otherwise the front end's
// word (the port is made).
NTSTATUS AdmAddOneDevice(DriverGlobals& globals, PortConfig& record);
NTSTATUS AdmIoctl(kernel::DeviceObject& device, const kernel::IrpPtr& irp);
void AdmCtrl(DriverGlobals& globals);

// Slots, all under the one slot lock. A COM number's slot: COM256 is 0.
bool AdmDevCanAdd(DriverGlobals& globals, DWORD com_number);
void AdmDevMarkCreate(DriverGlobals& globals, PortExtension* port, const kernel::DevicePtr& device);
// A created, closed slot becomes being-deleted and yields its port.
PortExtension* AdmDevCanDelete(DriverGlobals& globals, DWORD com_number, kernel::DevicePtr& device);
// A created slot that is open (a program holds the port, or opens it).
bool AdmDevIsOpen(DriverGlobals& globals, DWORD com_number);
// Marks the port open; false when it is being deleted, gone or open.
bool AdmDevCanOpen(DriverGlobals& globals, PortExtension* port);
void AdmDevMarkClose(DriverGlobals& globals, PortExtension* port);
void AdmDevMarkDestroy(DriverGlobals& globals, DWORD com_number);
// The ports made now.
int AdmDevCount(DriverGlobals& globals);

}  // namespace lvdrv
