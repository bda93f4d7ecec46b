// The process's descriptors: how many it may hold, how many it holds, and
// how many are promised.
//
// The driver shares its open-file limit out by counting: a port is made,
// and a port opens, only while the descriptors it takes still leave a
// given number free. What a check grants is promised until it is made:
// checks count the promised descriptors beside the open ones, so that two
// checks never grant the same free descriptors. A descriptor made under a
// promise is made with the ledger's lock held and comes off the promise in
// the same step, so that no check ever counts it twice (open and promised)
// or not at all.
#pragma once

#include <functional>
#include <mutex>

namespace lvdrv::kernel {

// The open-file limit now (the soft one).
long OpenFileLimit();
// The descriptors open now; -1 when they cannot be counted (no /proc).
long OpenFileCount();

// Descriptors promised to one purpose (a port being made, a port's
// session) and not made yet. Changed only with the ledger's lock held.
struct FilesPromised {
  long left = 0;
};

// The ledger's lock, one for the process as the limit is: checks, promises
// and the descriptors made under promises.
std::unique_lock<std::mutex> FilesLock();
// With the lock held: whether `needed` more descriptors fit under the
// limit beside those open and those promised, and leave `kept_free` free;
// true when they cannot be counted.
bool FilesFitLocked(long needed, long kept_free);
// With the lock held: promises `count` more to `promise`.
void FilesPromiseLocked(FilesPromised& promise, long count);
// With the lock held: gives back what is left of `promise`.
void FilesGiveBackLocked(FilesPromised& promise);
// Gives back what is left of `promise`.
void FilesGiveBack(FilesPromised& promise);
// Makes descriptors under `promise`: `make` runs with the lock held and
// returns how many it made (each made one comes off what is left).
long FilesMakeSome(FilesPromised& promise, const std::function<long()>& make);
// Makes one descriptor under `promise`: `make` returns it, or -1.
int FilesMake(FilesPromised& promise, const std::function<int()>& make);
// Descriptors promised now, every promise together.
long FilesPromisedNow();

}  // namespace lvdrv::kernel
