// The process's open-file soft limit lowered for a while, put back at the
// end: for tests of what the driver does when its descriptors run short.
#pragma once

#include <sys/resource.h>

namespace lvdrvtest {

class ScopedFileLimit {
 public:
  explicit ScopedFileLimit(long soft) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(soft);
    set_ = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  ~ScopedFileLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  ScopedFileLimit(const ScopedFileLimit&) = delete;
  ScopedFileLimit& operator=(const ScopedFileLimit&) = delete;
  // The limit was lowered.
  bool Set() const { return set_; }

 private:
  rlimit saved_{};
  bool set_ = false;
};

}  // namespace lvdrvtest
