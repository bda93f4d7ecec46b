// Making and removing port devices.
#include <strings.h>

#include <cctype>
#include <vector>

#include "lvdrv/adm/adm.h"
#include "lvdrv/config/config.h"
#include "lvdrv/config/port_files.h"
#include "lvdrv/kernel/fail_point.h"
#include "lvdrv/link/link.h"
#include "lvdrv/main/driver.h"
#include "lvdrv/serial/serial.h"
#include "lvdrv/tesk/session.h"
#include "platform/registry/registry.h"
#include "platform/store/transaction.h"

namespace lvdrv {
namespace {

// The prefix marks this driver's values in the serial-comm key; ConfigRemoveStaleDeviceMap finds
// leftovers by it.
constexpr const char* kMapValuePrefix = "LVdrv";

// For a ComNameNumber of 3 the value name is "LVdrv3".
std::string MapValueName(const PortConfig& record) {
  return kMapValuePrefix + std::to_string(ComNameNumber(record.com_number));
}

// Takes down what ConfigOpenDevice made, in reverse order.
void Unmake(DriverGlobals& globals, PortExtension* port, PortConfig& record, const kernel::DevicePtr& device) {
  // A port is passed only once its extension is fully set up; its link is interrupted and its
  // threads stopped before its device-map value goes.
  if (port != nullptr) {
    LinkInterrupt(*port);
    TeskStopThreads(*port);
    ConfigDeleteDeviceMap(*port);
  }
  auto& objects = globals.driver_object->objects;
  // The flags tell which objects this record's open made, so only those are deleted; clearing them
  // below keeps a second call from deleting again.
  if ((record.flags & kConfigLinkCreated) != 0) objects.DeleteSymbolicLink(record.link_name);
  if ((record.flags & kConfigDeviceCreated) != 0) objects.DeleteDevice(device);
  record.flags &= ~(kConfigLinkCreated | kConfigDeviceCreated);
  record.device = nullptr;
}

}  // namespace

// Builds all three names from one number: 5 gives "\Device\LVdrv5", "\DosDevices\COM5" and "COM5".
// False when either kernel name is longer than kNameBufferChars; ConfigReadRegistry then skips the
// record.
bool ConfigInitDeviceUnicodeString(PortConfig& record) {
  std::string number = std::to_string(ComNameNumber(record.com_number));
  record.device_name = "\\Device\\LVdrv" + number;
  record.link_name = "\\DosDevices\\COM" + number;
  record.com_name = "COM" + number;
  return record.device_name.size() <= kNameBufferChars && record.link_name.size() <= kNameBufferChars;
}

// The record's flags are stored into the port's atomic flags, so readers of port.flags see what
// the open made.
void ConfigCopy(PortExtension& port, const PortConfig& record) {
  port.config = record;
  port.flags.store(record.flags);
}

bool ConfigCreateDeviceMap(PortExtension& port) {
  // The fail point forces this step to fail, which sends ConfigOpenDevice down its Unmake path.
  if (kernel::FailPointHit(kernel::FailPoint::kDeviceMap)) return false;
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSerialCommKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  std::string name = MapValueName(port.config);
  const std::string& data = port.config.com_name;
  // The size counts the terminating NUL, so "COM5" is stored as 5 bytes.
  LONG result = RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                               static_cast<DWORD>(data.size() + 1));
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return false;
  // Set only after the write succeeds; ConfigDeleteDeviceMap takes an empty name to mean there is
  // nothing to delete.
  port.map_value = name;
  return true;
}

void ConfigDeleteDeviceMap(PortExtension& port) {
  // Does nothing when the value was never written or is already removed.
  if (port.map_value.empty()) return;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSerialCommKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
    RegDeleteValueA(key, port.map_value.c_str());
    RegCloseKey(key);
  }
  // Cleared even when the key could not be opened, so a later call does not try again.
  port.map_value.clear();
}

// Steps run in order: device, extension, link, the events check, device-map value, threads, and
// last the mark for the control device. A failure after the device is made calls Unmake, which
// undoes only what the flags and the port show, and returns false.
bool ConfigOpenDevice(DriverGlobals& globals, PortConfig& record, kernel::FilesPromised& promised) {
  auto& objects = globals.driver_object->objects;
  kernel::DevicePtr device;
  if (!NT_SUCCESS(objects.CreateDevice(globals.driver_object, record.device_name, kernel::FILE_DEVICE_SERIAL_PORT,
                                       true, device))) {
    return false;
  }
  record.flags |= kConfigDeviceCreated;
  record.device = device.get();
  // The device is whole before its link makes it reachable: a program (the
  // pty bridge, as soon as the name is there) may open it at once. Until
  // the slot marks it made, such an open is refused.
  std::shared_ptr<PortExtension> port;
  // The lambda reports to FilesMakeSome what it made: kPortFiles when the extension's events
  // exist, 0 when they do not.
  kernel::FilesMakeSome(promised, [&port] {
    port = std::make_shared<PortExtension>();
    return port->EventsMade() ? kPortFiles : 0;
  });
  port->globals = &globals;
  ConfigCopy(*port, record);
  device->extension = port;
  if (!NT_SUCCESS(objects.CreateSymbolicLink(record.link_name, record.device_name))) {
    // No port is passed here: no map value or threads exist yet.
    Unmake(globals, nullptr, record, device);
    return false;
  }
  record.flags |= kConfigLinkCreated;
  // A port without its events (out of descriptors) could never open.
  if (!port->EventsMade() || !ConfigCreateDeviceMap(*port) || !TeskStartThreads(*port)) {
    Unmake(globals, port.get(), record, device);
    return false;
  }
  // Reached only after every step has succeeded.
  AdmDevMarkCreate(globals, port.get(), device);
  return true;
}

// Unlike Unmake, this reads no creation flags: the link and device of a fully made port are
// deleted unconditionally.
void ConfigCloseDevice(DriverGlobals& globals, PortExtension& port, const kernel::DevicePtr& device) {
  ConfigDeleteDeviceMap(port);
  // Exit first, then the abort: an open that starts from now on sees one.
  port.ctrl_thread.exit.store(true);
  LinkInterrupt(port);
  ThreadClose(port.ctrl_thread);
  // Unload of a port still open: its connections go with it.
  if ((port.flags.load() & kPortSessionOpen) != 0) TeskClose(port);
  TeskStopThreads(port);
  serial::SerialStopWriteTimer(port);
  auto& objects = globals.driver_object->objects;
  objects.DeleteSymbolicLink(port.config.link_name);
  objects.DeleteDevice(device);
}

// Names are gathered first and deleted once the enumeration is over, so the indexes being walked
// do not change under it.
void ConfigRemoveStaleDeviceMap() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSerialCommKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  std::vector<std::string> stale;
  for (DWORD index = 0;; ++index) {
    char name[256];
    DWORD size = sizeof name;
    if (RegEnumValueA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    // Ours are LVdrv followed by the COM number.
    if (strncasecmp(name, kMapValuePrefix, 5) == 0 && size > 5 && std::isdigit(static_cast<unsigned char>(name[5]))) {
      stale.emplace_back(name);
    }
  }
  {
    // Every deletion runs while one store transaction object is alive.
    lv::store::Transaction transaction;
    for (const auto& name : stale) RegDeleteValueA(key, name.c_str());
  }
  RegCloseKey(key);
}

}  // namespace lvdrv
