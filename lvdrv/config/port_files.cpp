#include "lvdrv/config/port_files.h"

#include <algorithm>

#include "lvdrv/main/driver.h"

namespace lvdrv {
namespace {

// The programs on the socket now hold part of their share already, and
// the open descriptors count it: it comes off their share, not on top.
long ClientShareLeft(const DriverGlobals& globals) {
  return kClientFiles - std::min<long>(globals.driver_object->front_end_clients.load(), kClientFiles);
}

}  // namespace

long ConfigPortFiles(const DriverGlobals& globals) {
  return kPortFiles + globals.driver_object->front_end_files.load();
}

long FilesKeptBesidePortsLocked(const kernel::DriverObject& driver) {
  const auto* globals = static_cast<const DriverGlobals*>(driver.context);
  if (globals == nullptr) return kStoreFiles + kClientFiles + kOpenPortsKept * kOpenPortFiles;
  // Open sessions hold their descriptors (open or promised): only the
  // sessions still to come are kept room for.
  const long sessions_to_come = kOpenPortsKept - std::min(globals->sessions_with_files, kOpenPortsKept);
  return kStoreFiles + ClientShareLeft(*globals) + sessions_to_come * kOpenPortFiles;
}

FilesPromise FilesPromise::ForPort(DriverGlobals& globals) { return FilesPromise(globals); }

FilesPromise::FilesPromise(DriverGlobals& globals) {
  auto lock = kernel::FilesLock();
  const long needed = ConfigPortFiles(globals);
  granted_ = kernel::FilesFitLocked(needed, FilesKeptBesidePortsLocked(*globals.driver_object));
  if (granted_) kernel::FilesPromiseLocked(promised_, needed);
}

FilesPromise::~FilesPromise() { kernel::FilesGiveBack(promised_); }

bool FilesSessionBegin(PortExtension& port) {
  DriverGlobals& globals = *port.globals;
  auto lock = kernel::FilesLock();
  const bool room_kept = globals.sessions_with_files < kOpenPortsKept;
  const long kept_free = room_kept ? kStoreFilesAtOnce : kStoreFiles + ClientShareLeft(globals);
  if (!kernel::FilesFitLocked(kOpenPortFiles, kept_free)) return false;
  kernel::FilesPromiseLocked(port.config.device->session_files, kOpenPortFiles);
  if (!port.session_counted) ++globals.sessions_with_files;
  port.session_counted = true;
  return true;
}

void FilesSessionEnd(PortExtension& port) {
  auto lock = kernel::FilesLock();
  if (port.config.device != nullptr) kernel::FilesGiveBackLocked(port.config.device->session_files);
  if (port.session_counted) --port.globals->sessions_with_files;
  port.session_counted = false;
}

}  // namespace lvdrv
