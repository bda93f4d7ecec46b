// Driver entry, unload and the dispatch routines of every device.
#pragma once

#include <string>

#include "lvdrv/kernel/device.h"

namespace lvdrv {

// The service key the driver's registry path names.
inline constexpr const char* kServiceRegistryPath =
    "\\Registry\\Machine\\System\\CurrentControlSet\\Services\\lvdrv";
inline constexpr DWORD FileStandardInformation = 5;
inline constexpr DWORD FilePositionInformation = 14;
inline constexpr DWORD FileAllocationInformation = 19;
inline constexpr DWORD FileEndOfFileInformation = 20;

// Starts the driver: the transport, the registry's ports, the control
// device. The driver object's error_log must be set. On success the
// driver's globals hang off driver.context until MainUnload.
NTSTATUS DriverEntry(kernel::DriverObject& driver, const std::string& registry_path);
// Removes the control device and every port, then releases the transport.
void MainUnload(kernel::DriverObject& driver);

NTSTATUS MainOpen(kernel::DeviceObject& device, const kernel::IrpPtr& irp);
NTSTATUS MainClose(kernel::DeviceObject& device, const kernel::IrpPtr& irp);
NTSTATUS MainRead(kernel::DeviceObject& device, const kernel::IrpPtr& irp);
NTSTATUS MainWrite(kernel::DeviceObject& device, const kernel::IrpPtr& irp);
NTSTATUS MainFlush(kernel::DeviceObject& device, const kernel::IrpPtr& irp);
NTSTATUS MainCleanup(kernel::DeviceObject& device, const kernel::IrpPtr& irp);
NTSTATUS MainIoctl(kernel::DeviceObject& device, const kernel::IrpPtr& irp);
NTSTATUS MainQueryInfo(kernel::DeviceObject& device, const kernel::IrpPtr& irp);
NTSTATUS MainSetInfo(kernel::DeviceObject& device, const kernel::IrpPtr& irp);
NTSTATUS MainShutdown(kernel::DeviceObject& device, const kernel::IrpPtr& irp);

}  // namespace lvdrv
