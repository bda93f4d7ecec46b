// The store's one exclusive lock, shared by every process of the suite.
//
// A single lock file ($LV_ROOT/.store.lock) guards every hive and win.ini,
// so a transaction that touches several files cannot deadlock with another
// that touches them in a different order. The lock is an flock(2) on its own
// open file description: it also excludes other threads of this process and
// is released by the kernel when a holder dies.
#pragma once

#include <string>

namespace lv::store {

class StoreLock {
 public:
  StoreLock() = default;
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  // Blocks until the lock is held. False (with *why) when the store folder
  // is refused or the lock file cannot be made or opened; a link in the
  // lock file's place is never followed.
  bool Acquire(std::string* why = nullptr);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace lv::store
