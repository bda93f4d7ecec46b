// The process's descriptors: how many it may hold and how many it holds.
//
// The driver shares its open-file limit out by counting: a port is made,
// and a port opens, only while the descriptors it takes still leave a
// given number free.
#pragma once

namespace lvdrv::kernel {

// The open-file limit now (the soft one).
long OpenFileLimit();
// The descriptors open now; -1 when they cannot be counted (no /proc).
long OpenFileCount();
// Whether `needed` more descriptors fit under the limit and leave
// `kept_free` free; true when they cannot be counted.
bool FilesLeaveRoom(long needed, long kept_free);

}  // namespace lvdrv::kernel
