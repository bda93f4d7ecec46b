#include "lvdrv/config/port_files.h"

#include <algorithm>

#include "lvdrv/kernel/open_files.h"
#include "lvdrv/main/driver.h"

namespace lvdrv {

long ConfigPortFiles(const DriverGlobals& globals) {
  return kPortFiles + globals.driver_object->front_end_files.load();
}

FilesPromise FilesPromise::ForPort(DriverGlobals& globals) {
  // The programs on the socket now hold part of their share already, and
  // the open descriptors count it: it comes off their share, not on top.
  const long clients = std::min<long>(globals.driver_object->front_end_clients.load(), kClientFiles);
  return FilesPromise(globals, ConfigPortFiles(globals),
                      kStoreFiles + (kClientFiles - clients) + kOpenPortsKept * kOpenPortFiles);
}

FilesPromise FilesPromise::ForSession(DriverGlobals& globals) {
  return FilesPromise(globals, kOpenPortFiles, kStoreFiles);
}

FilesPromise::FilesPromise(DriverGlobals& globals, long needed, long kept_free) : globals_(globals), needed_(needed) {
  std::lock_guard lock(globals_.files_lock);
  granted_ = kernel::FilesLeaveRoom(globals_.files_promised + needed_, kept_free);
  if (granted_) globals_.files_promised += needed_;
}

FilesPromise::~FilesPromise() {
  if (granted_) FilesRelease(globals_, needed_);
}

long FilesPromise::Keep(long count) {
  if (!granted_) return 0;
  count = std::min(count, needed_);
  needed_ -= count;
  return count;
}

void FilesRelease(DriverGlobals& globals, long count) {
  if (count == 0) return;
  std::lock_guard lock(globals.files_lock);
  globals.files_promised -= count;
}

}  // namespace lvdrv
