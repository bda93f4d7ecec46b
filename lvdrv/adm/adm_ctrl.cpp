// The control device: add and remove requests, queued to the control
// thread, which makes or removes one port device per request.
#include <cstdio>

#include "lvdrv/adm/adm.h"
#include "lvdrv/config/config.h"
#include "lvdrv/config/port_files.h"
#include "lvdrv/kernel/open_files.h"
#include "lvdrv/main/driver.h"
#include "lvdrv/main/event_codes.h"

namespace lvdrv {
namespace {

DWORD GetDword(const std::uint8_t* bytes) {
  return static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 | static_cast<DWORD>(bytes[2]) << 16 |
         static_cast<DWORD>(bytes[3]) << 24;
}

ControlExtension& Control(DriverGlobals& globals) { return *globals.control_device->Extension<ControlExtension>(); }

// The front end's word on a port just made (success without one).
NTSTATUS FrontEndPortAdded(DriverGlobals& globals, DWORD com_number) {
  kernel::DriverObject& driver = *globals.driver_object;
  std::lock_guard lock(driver.front_end_lock);
  return driver.front_end_port_added ? driver.front_end_port_added(ComNameNumber(com_number)) : STATUS_SUCCESS;
}

// Removes a port no program holds (or opens), and its front end's form;
// false when a program holds it or the port is not there.
bool TakeDown(DriverGlobals& globals, DWORD com_number) {
  kernel::DevicePtr device;
  PortExtension* port = AdmDevCanDelete(globals, com_number, device);
  if (port == nullptr) return false;
  ConfigCloseDevice(globals, *port, device);
  AdmDevMarkDestroy(globals, com_number);
  kernel::DriverObject& driver = *globals.driver_object;
  std::lock_guard lock(driver.front_end_lock);
  if (driver.front_end_port_removed) driver.front_end_port_removed(ComNameNumber(com_number));
  return true;
}

// A port left out for want of descriptors: named once in the event log and
// on standard error, with what would serve it.
void NameUnserved(DriverGlobals& globals, const PortConfig& record) {
  LibErrorLog(globals, kEventPortNotMade, record.com_name);
  std::fprintf(stderr,
               "lvdrvd: %s is not served: the open-file limit (%ld) leaves no room for its %ld descriptors beside "
               "the %d ports served; a higher limit (ulimit -n) serves it at the next start\n",
               record.com_name.c_str(), kernel::OpenFileLimit(), ConfigPortFiles(globals), AdmDevCount(globals));
}

NTSTATUS AddPort(DriverGlobals& globals, PortConfig& record) {
  if (!AdmDevCanAdd(globals, record.com_number)) return STATUS_INVALID_PARAMETER;
  return AdmAddOneDevice(globals, record);
}

NTSTATUS RemovePort(DriverGlobals& globals, const PortConfig& record) {
  // A port a program holds open (or is opening) is busy: the caller can
  // tell that from a port that is not there.
  if (!TakeDown(globals, record.com_number)) {
    return AdmDevIsOpen(globals, record.com_number) ? STATUS_DEVICE_BUSY : STATUS_INVALID_PARAMETER;
  }
  LibErrorLog(globals, kEventPortRemoved, record.com_name);
  return STATUS_SUCCESS;
}

// Carries out one queued request and returns its status.
NTSTATUS CarryOut(DriverGlobals& globals, const kernel::Irp& irp) {
  AdmDevRequest request = ParseAdmDevRequest(irp.input.data());
  if (request.port == 0 || request.port > 16 || request.com_number >= 256) return STATUS_INVALID_PARAMETER;
  PortConfig record;
  record.server_address = request.server_address;
  record.port = request.port;
  record.com_number = request.com_number;
  record.transmission_mode = request.transmission_mode;
  record.fifo = request.fifo;
  if (!ConfigInitDeviceUnicodeString(record)) return STATUS_INVALID_PARAMETER;
  if (irp.code() == IOCTL_LVDRV_REMOVE_PORT) return RemovePort(globals, record);
  // A port must point at a device server: 0 would reach this host.
  if (!ConfigServerAddressValid(record.server_address)) return STATUS_INVALID_PARAMETER;
  return AddPort(globals, record);
}

}  // namespace

AdmDevRequest ParseAdmDevRequest(const std::uint8_t* bytes) {
  AdmDevRequest request;
  request.server_address = GetDword(bytes);
  request.port = GetDword(bytes + 4);
  request.com_number = GetDword(bytes + 8);
  request.transmission_mode = bytes[12];
  request.fifo = bytes[13];
  return request;
}

NTSTATUS AdmAddOneDevice(DriverGlobals& globals, PortConfig& record) {
  // Nothing of a port is made that its descriptors do not leave room for.
  FilesPromise room = FilesPromise::ForPort(globals);
  if (!room) {
    NameUnserved(globals, record);
    return STATUS_TOO_MANY_OPENED_FILES;
  }
  if (!ConfigOpenDevice(globals, record, room.Promised())) {
    LibErrorLog(globals, kEventPortNotMade, record.com_name);
    return STATUS_UNSUCCESSFUL;
  }
  // The front end's share goes back before it makes its form: for that
  // moment it counts neither as open nor as promised, which only the
  // store's spare room sees, rather than twice, which could refuse an open.
  kernel::FilesGiveBack(room.Promised());
  // The port and its front end's form are made together: a port its front
  // end had no descriptor for goes again.
  NTSTATUS front_end = FrontEndPortAdded(globals, record.com_number);
  if (front_end == STATUS_TOO_MANY_OPENED_FILES && TakeDown(globals, record.com_number)) {
    NameUnserved(globals, record);
    return front_end;
  }
  LibErrorLog(globals,
              PortAddedEvent((record.transmission_mode & 1) != 0, (record.fifo & 1) != 0, globals.session_recovery != 0),
              record.com_name);
  return front_end;
}

NTSTATUS AdmIoctl(kernel::DeviceObject& device, const kernel::IrpPtr& irp) {
  NTSTATUS status = STATUS_PENDING;
  if (irp->code() != IOCTL_LVDRV_ADD_PORT && irp->code() != IOCTL_LVDRV_REMOVE_PORT) {
    status = STATUS_INVALID_PARAMETER;
  } else if (irp->input.size() != kAdmDevRequestSize) {
    status = STATUS_BUFFER_TOO_SMALL;
  } else if (!device.Extension<ControlExtension>()->ctrl_thread.Queue({0, irp})) {
    status = STATUS_INVALID_DEVICE_STATE;  // the control thread has ended (unload)
  }
  if (status != STATUS_PENDING) irp->Complete(status);
  return status;
}

void AdmCtrl(DriverGlobals& globals) {
  ThreadBlock& block = Control(globals).ctrl_thread;
  for (;;) {
    block.wake.Wait();
    if (block.exit.load()) break;
    while (auto request = block.Next()) request->irp->Complete(CarryOut(globals, *request->irp));
  }
  for (auto& left : block.CloseList()) left.irp->Complete(STATUS_CANCELLED);
}

bool AdmControlInit(DriverGlobals& globals) {
  {
    std::lock_guard lock(globals.slots_lock);
    globals.kavix_dev.fill(KavixSlot{});
  }
  auto& objects = globals.driver_object->objects;
  kernel::DevicePtr device;
  if (!NT_SUCCESS(objects.CreateDevice(globals.driver_object, kControlDeviceName, kernel::FILE_DEVICE_SERIAL_PORT,
                                       true, device))) {
    return false;
  }
  auto control = std::make_shared<ControlExtension>();
  control->driver = globals.driver_object;
  control->device = device.get();
  device->extension = control;
  if (!NT_SUCCESS(objects.CreateSymbolicLink(kControlLinkName, kControlDeviceName))) {
    objects.DeleteDevice(device);
    return false;
  }
  globals.control_device = device;
  if (!ThreadCreate(control->ctrl_thread, [&globals] { AdmCtrl(globals); })) {
    AdmControlRelease(globals);
    return false;
  }
  return true;
}

void AdmControlRelease(DriverGlobals& globals) {
  if (!globals.control_device) return;
  ThreadClose(Control(globals).ctrl_thread);
  auto& objects = globals.driver_object->objects;
  objects.DeleteSymbolicLink(kControlLinkName);
  objects.DeleteDevice(globals.control_device);
  globals.control_device.reset();
}

}  // namespace lvdrv
