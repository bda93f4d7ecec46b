// Private store folders for tests.
//
// Every test process starts with its own temporary LV_ROOT and LV_RUNDIR
// (lv_test_main.cpp). A test that needs a fresh store of its own, or a
// second one, makes a ScopedStore.
#pragma once

#include <string>

namespace lvtest {

// Makes a new empty folder under the temporary directory (or under base).
std::string MakeTempDir(const std::string& prefix, const std::string& base = {});

// Removes a folder and everything in it; errors are ignored.
void RemoveTree(const std::string& path);

// Keeps an environment variable's value (or its absence) and puts it back
// at the end of the scope, whatever the test set or unset in between.
class ScopedEnv {
 public:
  explicit ScopedEnv(std::string name);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_, old_;
  bool had_ = false;
};

// Points LV_ROOT and LV_RUNDIR at new empty folders for its lifetime and
// restores the previous values afterwards.
class ScopedStore {
 public:
  ScopedStore();
  // The store in memory (/dev/shm when there is one): for tests of locking
  // and lost updates that would otherwise wait on the disk's fsync.
  struct InMemory {};
  explicit ScopedStore(InMemory);
  ~ScopedStore();
  ScopedStore(const ScopedStore&) = delete;
  ScopedStore& operator=(const ScopedStore&) = delete;

  const std::string& root() const { return root_; }
  const std::string& rundir() const { return rundir_; }

 private:
  void Enter(const std::string& base);
  ScopedEnv root_env_{"LV_ROOT"}, rundir_env_{"LV_RUNDIR"};
  std::string root_, rundir_;
};

}  // namespace lvtest
