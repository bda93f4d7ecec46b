// The driver's globals, reachable from its driver object.
#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <string>

#include "lvdrv/kernel/device.h"
#include "lvdrv/kernel/error_log.h"
#include "lvdrv/kernel/timer.h"
#include "lvdrv/link/reactor.h"
#include "lvdrv/main/port.h"

namespace lvdrv {

// Slot flags of KavixDev.
inline constexpr DWORD kSlotCreated = 0x1;
inline constexpr DWORD kSlotDeleting = 0x2;
inline constexpr DWORD kSlotOpen = 0x10;

struct KavixSlot {
  DWORD flags = 0;
  kernel::DevicePtr device;
  PortExtension* extension = nullptr;
};

// The control device's extension. Its request list and that list's lock
// are the control thread's block; the slots have the driver's one lock.
struct ControlExtension {
  ThreadBlock ctrl_thread;  // AdmCtrl
  kernel::DriverObject* driver = nullptr;
  kernel::DeviceObject* device = nullptr;
};

struct DriverGlobals {
  kernel::DriverObject* driver_object = nullptr;  // KavixCtlDriverObject
  kernel::DevicePtr control_device;               // KavixCtlDeviceObject
  kernel::ErrorLog* error_log = nullptr;
  std::string registry_path;

  std::atomic<int> read_registry_error{1};
  DWORD session_recovery = 1;
  DWORD open_timeout = 0;  // seconds; 1..47 limit a connect, else none
  DWORD resent_timeout = 0;
  std::string host_name;

  link::Reactor tcp;  // g_TcpDeviceObject: the transport's event handlers
  std::atomic<bool> tcp_valid{false};
  kernel::TimerQueue timers;

  // The ports whose sessions hold their descriptors (made or promised),
  // from FilesSessionBegin to FilesSessionEnd; under kernel::FilesLock.
  long sessions_with_files = 0;

  // One lock for every slot mark: add, remove, open and close.
  std::mutex slots_lock;
  std::array<KavixSlot, 256> kavix_dev{};
};

inline DriverGlobals& Globals(const kernel::DeviceObject& device) {
  return *static_cast<DriverGlobals*>(device.driver->context);
}

// One error-log entry for a port or for the driver.
void LibErrorLog(DriverGlobals& globals, std::uint32_t code, const std::string& insertion = {});

}  // namespace lvdrv
