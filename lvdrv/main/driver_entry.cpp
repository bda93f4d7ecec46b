/*
 * Loads and unloads the driver. DriverEntry hangs new globals off driver.context, starts the
 * transport, reads the registry's port records, installs the dispatch table, makes the control
 * device and adds each port. MainUnload removes the control device and every created slot's port,
 * then releases the transport and frees the globals.
 */
#include "lvdrv/adm/adm.h"
#include "lvdrv/config/config.h"
#include "lvdrv/link/link.h"
#include "lvdrv/main/driver.h"
#include "lvdrv/main/event_codes.h"
#include "lvdrv/main/main.h"

namespace lvdrv {
namespace {

void InstallDispatch(kernel::DriverObject& driver) {
  // Each routine lands in driver.major at the index of its request code.
  auto set = [&](kernel::IrpMajor major, NTSTATUS (*routine)(kernel::DeviceObject&, const kernel::IrpPtr&)) {
    driver.major[static_cast<std::size_t>(major)] = routine;
  };
  set(kernel::IrpMajor::kCreate, MainOpen);
  set(kernel::IrpMajor::kClose, MainClose);
  set(kernel::IrpMajor::kRead, MainRead);
  set(kernel::IrpMajor::kWrite, MainWrite);
  set(kernel::IrpMajor::kCleanup, MainCleanup);
  set(kernel::IrpMajor::kFlush, MainFlush);
  set(kernel::IrpMajor::kDeviceControl, MainIoctl);
  set(kernel::IrpMajor::kQueryInformation, MainQueryInfo);
  set(kernel::IrpMajor::kSetInformation, MainSetInfo);
  set(kernel::IrpMajor::kShutdown, MainShutdown);
  driver.unload = MainUnload;
}

}  // namespace

void LibErrorLog(DriverGlobals& globals, std::uint32_t code, const std::string& insertion) {
  if (globals.error_log != nullptr) globals.error_log->Write(code, insertion);
}

NTSTATUS DriverEntry(kernel::DriverObject& driver, const std::string& registry_path) {
  auto* globals = new DriverGlobals;
  globals->driver_object = &driver;
  globals->error_log = driver.error_log;
  globals->registry_path = registry_path;
  driver.context = globals;

  if (!LinkInit(*globals)) {
    // The failure is still logged through the globals, so they are freed only after LibErrorLog.
    // Context is cleared so a later MainUnload finds nothing.
    LinkRelease(*globals);
    LibErrorLog(*globals, kEventNoTransport);
    driver.context = nullptr;
    delete globals;
    return STATUS_INSUFFICIENT_RESOURCES;
  }
  std::vector<PortConfig> records = ConfigReadRegistry(*globals, registry_path);
  // lvdrvd's socket and a front end installed before the start reach a
  // device as soon as it is there: the dispatch routines come first.
  InstallDispatch(driver);
  // Without the control device the driver still serves its ports.
  AdmControlInit(*globals);
  for (auto& record : records) AdmAddOneDevice(*globals, record);
  LibErrorLog(*globals, kEventStarted, kStartedInsertion);
  return STATUS_SUCCESS;
}

void MainUnload(kernel::DriverObject& driver) {
  auto* globals = static_cast<DriverGlobals*>(driver.context);
  // Null when DriverEntry failed or unload already ran.
  if (globals == nullptr) return;
  AdmControlRelease(*globals);
  for (DWORD slot = 0; slot < globals->kavix_dev.size(); ++slot) {
    kernel::DevicePtr device;
    PortExtension* port = nullptr;
    {
      std::lock_guard lock(globals->slots_lock);
      auto& entry = globals->kavix_dev[slot];
      if ((entry.flags & kSlotCreated) == 0) continue;
      // The slot is marked deleting under the lock. The device is closed only after the lock is
      // let go, using the device and extension copied out.
      entry.flags |= kSlotDeleting;
      device = entry.device;
      port = entry.extension;
    }
    ConfigCloseDevice(*globals, *port, device);
    AdmDevMarkDestroy(*globals, slot);
  }
  // The transport goes last, after every port that used it is closed.
  LinkRelease(*globals);
  driver.context = nullptr;
  delete globals;
}

}  // namespace lvdrv
