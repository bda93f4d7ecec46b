/*
 * Counts descriptors against the soft open-file limit and keeps a process-wide ledger of promised
 * ones. OpenFileCount lists /proc/self/fd, and FilesFitLocked adds open, promised, needed and
 * kept-free counts against the limit. A promise is added to a FilesPromised and to g_promised
 * together, and leaves both together, either as descriptors are made under FilesMakeSome or when
 * the rest is given back. Every ledger change happens under one static mutex.
 */
#include "lvdrv/kernel/open_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

namespace lvdrv::kernel {

long OpenFileLimit() {
  rlimit limit{};
  // A failed query or an unlimited limit reads as LONG_MAX, so the limit never refuses on that
  // account.
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > LONG_MAX) {
    return LONG_MAX;
  }
  return static_cast<long>(limit.rlim_cur);
}

long OpenFileCount() {
  int folder = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // No descriptor left even to look: the limit is reached.
  if (folder < 0) return errno == EMFILE ? OpenFileLimit() : -1;
  long count = 0;
  alignas(8) char buffer[8192];
  for (;;) {
    long got = ::syscall(SYS_getdents64, folder, buffer, sizeof buffer);
    if (got <= 0) {
      if (got < 0) count = -1;
      break;
    }
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      // Skips "." and ".."; descriptor entries are numbers and never start with a dot.
      if (entry->d_name[0] != '.') ++count;
      at += entry->d_reclen;
    }
  }
  ::close(folder);
  // The folder's own descriptor was counted.
  return count < 0 ? -1 : count - 1;
}

namespace {

std::mutex& LedgerMutex() {
  static std::mutex mutex;
  return mutex;
}

// Every promise together; changed with the ledger's lock held.
long g_promised = 0;

}  // namespace

std::unique_lock<std::mutex> FilesLock() { return std::unique_lock<std::mutex>(LedgerMutex()); }

bool FilesFitLocked(long needed, long kept_free) {
  const long open = OpenFileCount();
  // When the count is unknown the check grants, leaving the operation itself to fail if
  // descriptors run out.
  if (open < 0) return true;
  return open + g_promised + needed + kept_free <= OpenFileLimit();
}

void FilesPromiseLocked(FilesPromised& promise, long count) {
  promise.left += count;
  g_promised += count;
}

void FilesGiveBackLocked(FilesPromised& promise) {
  g_promised -= promise.left;
  promise.left = 0;
}

void FilesGiveBack(FilesPromised& promise) {
  auto lock = FilesLock();
  FilesGiveBackLocked(promise);
}

long FilesMakeSome(FilesPromised& promise, const std::function<long()>& make) {
  auto lock = FilesLock();
  const long made = make();
  // Taken is clamped to between zero and what is left: a negative result takes nothing, and with
  // left 1 and made 3, only 1 comes off.
  const long taken = std::min(std::max(made, 0L), promise.left);
  promise.left -= taken;
  g_promised -= taken;
  return made;
}

int FilesMake(FilesPromised& promise, const std::function<int()>& make) {
  int fd = -1;
  FilesMakeSome(promise, [&] {
    fd = make();
    // A failed make (-1) counts as none made, so the promise stays whole.
    return fd >= 0 ? 1L : 0L;
  });
  return fd;
}

long FilesPromisedNow() {
  auto lock = FilesLock();
  return g_promised;
}

}  // namespace lvdrv::kernel
