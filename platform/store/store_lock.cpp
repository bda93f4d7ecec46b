#include "platform/store/store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/store_paths.h"

namespace lv::store {

StoreLock::~StoreLock() { Release(); }

bool StoreLock::Acquire() {
  if (fd_ >= 0) return true;
  const std::string root = lv::os::StoreRoot();
  if (!lv::os::EnsurePrivateDir(root)) return false;
  const std::string path = root + "/.store.lock";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      int saved = errno;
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
