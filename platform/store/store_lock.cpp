/*
 * Keeps the store lock as an open descriptor in fd_. Acquire checks the store root, opens or
 * creates the lock file and blocks in flock until the lock is held. Release and the destructor
 * drop it.
 */
#include "platform/store/store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/os/store_paths.h"

namespace lv::store {

StoreLock::~StoreLock() { Release(); }

bool StoreLock::Acquire(std::string* why) {
  // A second Acquire on a held lock returns at once. The lock is not counted, so one Release drops
  // it.
  if (fd_ >= 0) return true;
  const std::string root = lv::os::StoreRoot();
  std::string reason;
  if (!lv::os::EnsurePrivateDir(root, &reason)) {
    if (why != nullptr) *why = lv::os::RefusedFolderText("store", root, reason);
    return false;
  }
  const std::string path = root + "/.store.lock";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
  if (fd < 0) {
    if (why != nullptr) *why = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  // When a signal interrupts the blocking wait, flock fails with EINTR and the loop waits again.
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      int saved = errno;
      if (why != nullptr) *why = "cannot lock " + path + ": " + std::strerror(errno);
      close(fd);
      errno = saved;
      return false;
    }
  }
  fd_ = fd;
  return true;
}

void StoreLock::Release() {
  if (fd_ < 0) return;
  flock(fd_, LOCK_UN);
  close(fd_);
  fd_ = -1;
}

}  // namespace lv::store
