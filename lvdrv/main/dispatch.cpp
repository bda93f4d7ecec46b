// Dispatch of every device's requests. On a port, reads, writes, flushes,
// serial I/O controls and cleanup go to the serial request engine.
#include "lvdrv/adm/adm.h"
#include "lvdrv/link/link.h"
#include "lvdrv/main/driver.h"
#include "lvdrv/main/main.h"
#include "lvdrv/serial/serial.h"

namespace lvdrv {
namespace {

bool IsControl(const kernel::DeviceObject& device) { return Globals(device).control_device.get() == &device; }

NTSTATUS Finish(const kernel::IrpPtr& irp, NTSTATUS status, std::size_t information = 0) {
  irp->Complete(status, information);
  return status;
}

}  // namespace

NTSTATUS MainOpen(kernel::DeviceObject& device, const kernel::IrpPtr& irp) {
  if (IsControl(device)) return Finish(irp, STATUS_SUCCESS);
  DriverGlobals& globals = Globals(device);
  auto* port = device.Extension<PortExtension>();
  // After the system's shutdown notification no session starts.
  if ((port->flags.load() & kPortShutDown) != 0) return Finish(irp, STATUS_INSUFFICIENT_RESOURCES);
  if (!AdmDevCanOpen(globals, port)) return Finish(irp, STATUS_INSUFFICIENT_RESOURCES);
  // A cancelled open (the caller went away) gives up its connects at once.
  // The routine may still run after the open has ended and the port has been
  // removed, so it holds the port's extension alive for as long as it runs.
  bool parked = irp->SetCancelRoutine(
      [port, keep = device.extension](const kernel::IrpPtr&) { LinkInterrupt(*port); });
  bool queued = parked && port->ctrl_thread.Queue({kCtrlOpen, irp});
  if (queued) port->ctrl_thread.done.Wait();
  irp->ClearCancelRoutine();
  if (queued && (port->flags.load() & kPortSessionOpen) != 0) return Finish(irp, STATUS_SUCCESS);
  // A failed open leaves the port closed and removable. It says why: the
  // device server cannot be reached, or no room is left for the session.
  AdmDevMarkClose(globals, port);
  if (irp->IsCancelled()) return Finish(irp, STATUS_CANCELLED);
  const NTSTATUS failed = queued ? port->open_status.load() : STATUS_INSUFFICIENT_RESOURCES;
  return Finish(irp, NT_SUCCESS(failed) || failed == STATUS_CANCELLED ? STATUS_INSUFFICIENT_RESOURCES : failed);
}

NTSTATUS MainClose(kernel::DeviceObject& device, const kernel::IrpPtr& irp) {
  if (IsControl(device)) return Finish(irp, STATUS_SUCCESS);
  auto* port = device.Extension<PortExtension>();
  port->flags.fetch_or(kPortClosing);
  if (port->ctrl_thread.Queue({kCtrlClose, nullptr})) port->ctrl_thread.done.Wait();
  port->flags.fetch_and(~kPortClosing);
  AdmDevMarkClose(Globals(device), port);
  return Finish(irp, STATUS_SUCCESS);
}

NTSTATUS MainRead(kernel::DeviceObject& device, const kernel::IrpPtr& irp) {
  if (IsControl(device)) return Finish(irp, STATUS_SUCCESS);
  auto* port = device.Extension<PortExtension>();
  if (serial::LibSerialCompleteIfError(*port, irp)) return STATUS_CANCELLED;
  return serial::SerialRead(*port, irp);
}

NTSTATUS MainWrite(kernel::DeviceObject& device, const kernel::IrpPtr& irp) {
  if (IsControl(device)) return Finish(irp, STATUS_SUCCESS);
  auto* port = device.Extension<PortExtension>();
  if (serial::LibSerialCompleteIfError(*port, irp)) return STATUS_CANCELLED;
  if (irp->IsCancelled()) return Finish(irp, STATUS_CANCELLED);
  return serial::SerialWrite(*port, irp);
}

NTSTATUS MainFlush(kernel::DeviceObject& device, const kernel::IrpPtr& irp) {
  if (IsControl(device)) return Finish(irp, STATUS_SUCCESS);
  auto* port = device.Extension<PortExtension>();
  if (serial::LibSerialCompleteIfError(*port, irp)) return STATUS_CANCELLED;
  return serial::SerialFlush(*port, irp);
}

NTSTATUS MainCleanup(kernel::DeviceObject& device, const kernel::IrpPtr& irp) {
  if (IsControl(device)) return Finish(irp, STATUS_SUCCESS);
  return serial::SerialCleanup(*device.Extension<PortExtension>(), irp);
}

NTSTATUS MainIoctl(kernel::DeviceObject& device, const kernel::IrpPtr& irp) {
  if (IsControl(device)) return AdmIoctl(device, irp);
  return serial::SerialIoctl(*device.Extension<PortExtension>(), irp);
}

NTSTATUS MainQueryInfo(kernel::DeviceObject& device, const kernel::IrpPtr& irp) {
  if (IsControl(device)) return Finish(irp, STATUS_INVALID_PARAMETER);
  if (serial::LibSerialCompleteIfError(*device.Extension<PortExtension>(), irp)) return STATUS_CANCELLED;
  std::size_t size = 0;
  if (irp->code() == FileStandardInformation) size = 24;
  if (irp->code() == FilePositionInformation) size = 8;
  if (size == 0) return Finish(irp, STATUS_INVALID_PARAMETER);
  if (irp->output_length < size) return Finish(irp, STATUS_BUFFER_TOO_SMALL);
  irp->output.assign(size, 0);
  return Finish(irp, STATUS_SUCCESS, size);
}

NTSTATUS MainSetInfo(kernel::DeviceObject& device, const kernel::IrpPtr& irp) {
  if (IsControl(device)) return Finish(irp, STATUS_INVALID_PARAMETER);
  if (serial::LibSerialCompleteIfError(*device.Extension<PortExtension>(), irp)) return STATUS_CANCELLED;
  bool accepted = irp->code() == FileEndOfFileInformation || irp->code() == FileAllocationInformation;
  return Finish(irp, accepted ? STATUS_SUCCESS : STATUS_INVALID_PARAMETER);
}

// The system goes down: an open port disconnects both connections, for
// good (no reconnect, no new open), so that the waits of its requests and
// of its close on the device end at once.
NTSTATUS MainShutdown(kernel::DeviceObject& device, const kernel::IrpPtr& irp) {
  if (!IsControl(device)) {
    auto* port = device.Extension<PortExtension>();
    port->flags.fetch_or(kPortShutDown);
    LinkInterrupt(*port);  // a connect under way gives up
    if ((port->flags.load() & kPortSessionOpen) != 0) LinkDisconnect(*port);
    // A write held for a reconnect that will never come ends now.
    serial::SerialWakeTransmit(*port);
  }
  return Finish(irp, STATUS_SUCCESS);
}

}  // namespace lvdrv
