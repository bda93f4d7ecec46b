/*
 * Keeps the driver's device and link names in one mutex-guarded namespace keyed by upper-cased
 * names, counts open handles per device, and routes requests to dispatch routines. OpenHandle
 * turns a user name into a \DosDevices link, follows the link to a device name and then to the
 * device, and counts one handle; CloseHandle takes that count back. IoCallDriver picks the routine
 * by the request's major code, and IoShutdownSystem sends every device a shutdown request, one
 * device at a time.
 */
#include "lvdrv/kernel/device.h"

#include <strings.h>

#include <algorithm>
#include <cctype>

#include "lvdrv/kernel/fail_point.h"

namespace lvdrv::kernel {
namespace {

// Every map key and lookup goes through this copy, so names that differ only in letter case meet
// the same entry.
std::string Upper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
  return out;
}

// The user prefix is backslash, backslash, dot, backslash; the link prefix is upper case to match
// keys made by Upper.
constexpr std::string_view kUserPrefix = "\\\\.\\";
constexpr std::string_view kDosDevices = "\\DOSDEVICES\\";

}  // namespace

NTSTATUS ObjectNamespace::CreateDevice(DriverObject* driver, const std::string& name, DWORD type, bool exclusive,
                                       DevicePtr& out) {
  // The fail point is checked before the lock and before any change, so a forced failure leaves
  // the namespace untouched.
  if (FailPointHit(FailPoint::kCreateDevice)) return STATUS_INSUFFICIENT_RESOURCES;
  std::lock_guard lock(mutex_);
  auto key = Upper(name);
  // Example: with "\Device\LVdrv3" present, creating "\DEVICE\lvdrv3" collides, as both become
  // "\DEVICE\LVDRV3".
  if (devices_.count(key) != 0) return STATUS_OBJECT_NAME_COLLISION;
  auto device = std::make_shared<DeviceObject>();
  device->name = name;
  device->type = type;
  device->exclusive = exclusive;
  device->driver = driver;
  devices_[key] = device;
  out = device;
  return STATUS_SUCCESS;
}

void ObjectNamespace::DeleteDevice(const DevicePtr& device) {
  if (!device) return;
  std::lock_guard lock(mutex_);
  auto it = devices_.find(Upper(device->name));
  // The entry is erased only while it still holds this very object, so an old pointer whose name
  // now belongs to a newer device leaves that device in place.
  if (it != devices_.end() && it->second == device) devices_.erase(it);
}

NTSTATUS ObjectNamespace::CreateSymbolicLink(const std::string& link, const std::string& device_name) {
  if (FailPointHit(FailPoint::kCreateLink)) return STATUS_INSUFFICIENT_RESOURCES;
  std::lock_guard lock(mutex_);
  auto key = Upper(link);
  if (links_.count(key) != 0) return STATUS_OBJECT_NAME_COLLISION;
  // The target is stored upper-cased so OpenHandle can look it up in devices_ directly.
  links_[key] = Upper(device_name);
  return STATUS_SUCCESS;
}

NTSTATUS ObjectNamespace::DeleteSymbolicLink(const std::string& link) {
  std::lock_guard lock(mutex_);
  return links_.erase(Upper(link)) != 0 ? STATUS_SUCCESS : STATUS_OBJECT_NAME_NOT_FOUND;
}

NTSTATUS ObjectNamespace::OpenHandle(std::string_view user_name, DevicePtr& out) {
  // A name no longer than the prefix, such as the prefix alone, is refused as not found.
  if (user_name.size() <= kUserPrefix.size() || user_name.substr(0, kUserPrefix.size()) != kUserPrefix) {
    return STATUS_OBJECT_NAME_NOT_FOUND;
  }
  // Example: "\\.\com3" becomes "\DOSDEVICES\COM3", the key CreateSymbolicLink stored for
  // "\DosDevices\COM3".
  std::string link = std::string(kDosDevices) + Upper(user_name.substr(kUserPrefix.size()));
  std::lock_guard lock(mutex_);
  auto target = links_.find(link);
  if (target == links_.end()) return STATUS_OBJECT_NAME_NOT_FOUND;
  auto device = devices_.find(target->second);
  if (device == devices_.end()) return STATUS_OBJECT_NAME_NOT_FOUND;
  // operator[] starts a device's count at zero on its first open.
  int& handles = handles_[device->second.get()];
  // The refusal comes before the increment, so a denied open leaves the count as it was.
  if (device->second->exclusive && handles > 0) return STATUS_ACCESS_DENIED;
  ++handles;
  out = device->second;
  return STATUS_SUCCESS;
}

void ObjectNamespace::CloseHandle(const DevicePtr& device) {
  std::lock_guard lock(mutex_);
  auto it = handles_.find(device.get());
  // The entry goes when its count reaches zero; closing a device with no entry changes nothing.
  if (it != handles_.end() && --it->second <= 0) handles_.erase(it);
}

bool ObjectNamespace::HasDevice(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return devices_.count(Upper(name)) != 0;
}

bool ObjectNamespace::HasLink(const std::string& link) const {
  std::lock_guard lock(mutex_);
  return links_.count(Upper(link)) != 0;
}

// Returns a copy taken under the lock, so callers such as IoShutdownSystem can call drivers
// without holding mutex_.
std::vector<DevicePtr> ObjectNamespace::Devices() const {
  std::lock_guard lock(mutex_);
  std::vector<DevicePtr> devices;
  for (const auto& [name, device] : devices_) devices.push_back(device);
  return devices;
}

std::size_t ObjectNamespace::DeviceCount() const {
  std::lock_guard lock(mutex_);
  return devices_.size();
}

NTSTATUS IoCallDriver(DeviceObject& device, const IrpPtr& irp) {
  // The table has one slot per IrpMajor value below kCount.
  const auto& routine = device.driver->major[static_cast<std::size_t>(irp->major())];
  if (!routine) {
    // With no routine the request is still completed, so a caller waiting on it, as
    // IoShutdownSystem does, is released.
    irp->Complete(STATUS_INVALID_DEVICE_REQUEST);
    return STATUS_INVALID_DEVICE_REQUEST;
  }
  return routine(device, irp);
}

}  // namespace lvdrv::kernel

namespace lvdrv::kernel {

void IoShutdownSystem(DriverObject& driver) {
  // Only devices present when the copy is taken are reached; each shutdown is waited for before
  // the next device starts.
  for (const DevicePtr& device : driver.objects.Devices()) {
    auto irp = Irp::Make(IrpMajor::kShutdown);
    IoCallDriver(*device, irp);
    irp->WaitForCompletion();
  }
}

}  // namespace lvdrv::kernel
