// Driver and device objects, the names they live under, and the calls of
// the I/O manager that reach a driver's dispatch routines.
//
// Devices are named ("\Device\LVdrv3"); symbolic links under \DosDevices
// make them reachable to programs ("\\.\COM3" opens the device behind
// "\DosDevices\COM3"). Names ignore case. An exclusive device takes one
// handle at a time; the I/O manager refuses a second open before the
// driver sees it.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "lvdrv/kernel/error_log.h"
#include "lvdrv/kernel/irp.h"
#include "lvdrv/kernel/open_files.h"
#include "lvdrv/kernel/sync.h"

namespace lvdrv::kernel {

inline constexpr DWORD FILE_DEVICE_SERIAL_PORT = 0x1B;
inline constexpr NTSTATUS STATUS_OBJECT_NAME_COLLISION = MakeNtStatus(0xC0000035u);

struct DriverObject;

struct DeviceObject {
  std::string name;
  DWORD type = 0;
  bool exclusive = false;
  DriverObject* driver = nullptr;
  // The driver's own state for this device; open handles keep it alive.
  std::shared_ptr<void> extension;
  template <typename T>
  T* Extension() const {
    return static_cast<T*>(extension.get());
  }
  // Stands in for the system cancel spin lock, one per device.
  SpinLock cancel_lock;
  // Descriptors promised to the session of the device's open handle and
  // not made yet: the driver's own and those its opener makes for the
  // session, each made through FilesMake.
  FilesPromised session_files;
};
using DevicePtr = std::shared_ptr<DeviceObject>;

using DispatchRoutine = std::function<NTSTATUS(DeviceObject&, const IrpPtr&)>;

class ObjectNamespace {
 public:
  NTSTATUS CreateDevice(DriverObject* driver, const std::string& name, DWORD type, bool exclusive, DevicePtr& out);
  // Removes the device's name; open handles keep the object until closed.
  void DeleteDevice(const DevicePtr& device);
  NTSTATUS CreateSymbolicLink(const std::string& link, const std::string& device_name);
  NTSTATUS DeleteSymbolicLink(const std::string& link);

  // Resolves "\\.\NAME" through \DosDevices and counts one handle.
  // STATUS_OBJECT_NAME_NOT_FOUND, or STATUS_ACCESS_DENIED for a second
  // handle of an exclusive device.
  NTSTATUS OpenHandle(std::string_view user_name, DevicePtr& out);
  void CloseHandle(const DevicePtr& device);

  bool HasDevice(const std::string& name) const;
  // Every device there is now.
  std::vector<DevicePtr> Devices() const;
  bool HasLink(const std::string& link) const;
  std::size_t DeviceCount() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, DevicePtr> devices_;    // upper-case name
  std::map<std::string, std::string> links_;    // upper-case link -> upper-case device name
  std::map<const DeviceObject*, int> handles_;  // open handles per device
};

struct DriverObject {
  std::array<DispatchRoutine, static_cast<std::size_t>(IrpMajor::kCount)> major{};
  std::function<void(DriverObject&)> unload;
  // The driver's globals.
  void* context = nullptr;
  // The system error log the driver writes to.
  ErrorLog* error_log = nullptr;
  ObjectNamespace objects;

  // A front end that gives every port a form of its own (lvdrvd's pty
  // bridge), installed before the driver starts or later: told of each port
  // the driver makes (at start and on an add request), with the COM number
  // as names carry it, before the port counts as made, and of each port a
  // remove request took down, so that what it held for the port is free
  // when the request ends. A failure of `front_end_port_added` fails an add
  // request; STATUS_TOO_MANY_OPENED_FILES (no descriptor was left for it)
  // takes the port down again. Called under the lock, so that a front end
  // that clears them is never called afterwards. `front_end_files`: the
  // descriptors it holds for each port; `front_end_clients`: the programs
  // connected to it now, a descriptor each.
  std::mutex front_end_lock;
  std::function<NTSTATUS(DWORD com)> front_end_port_added;
  std::function<void(DWORD com)> front_end_port_removed;
  std::atomic<int> front_end_files{0};
  std::atomic<int> front_end_clients{0};
};

// Hands the request to the device's driver. A routine that does not return
// STATUS_PENDING has completed the request.
NTSTATUS IoCallDriver(DeviceObject& device, const IrpPtr& irp);

// The system goes down: every device of the driver gets its shutdown
// request, and each is waited for.
void IoShutdownSystem(DriverObject& driver);

}  // namespace lvdrv::kernel
