/*
 * Makes and removes temporary folders and points LV_ROOT and LV_RUNDIR at fresh folders for the
 * life of a ScopedStore. The store's ScopedEnv members are built before its constructor body sets
 * the variables, so they keep the earlier values. They are destroyed after the destructor body has
 * removed the folders, so those values come back last.
 */
#include "tests/support/temp_store.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

namespace lvtest {

std::string MakeTempDir(const std::string& prefix, const std::string& base) {
  // An empty base means std::filesystem::temp_directory_path(), which follows TMPDIR.
  std::filesystem::path folder = base.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(base);
  std::string pattern = (folder / (prefix + "XXXXXX")).string();
  // mkdtemp replaces the six X's in place, so it needs a writable, null-terminated copy of the
  // pattern.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
  return std::string(buffer.data());
}

void RemoveTree(const std::string& path) {
  std::error_code ec;
  // The error_code overload keeps a missing or half-removed tree from throwing.
  std::filesystem::remove_all(path, ec);
}

ScopedEnv::ScopedEnv(std::string name) : name_(std::move(name)) {
  if (const char* value = std::getenv(name_.c_str())) { had_ = true; old_ = value; }
}

ScopedEnv::~ScopedEnv() {
  if (had_) setenv(name_.c_str(), old_.c_str(), 1); else unsetenv(name_.c_str());
}

ScopedStore::ScopedStore() { Enter({}); }

ScopedStore::ScopedStore(InMemory) {
  std::error_code ec;
  // Without a writable /dev/shm, the empty base falls back to the temporary directory.
  Enter(std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "");
}

void ScopedStore::Enter(const std::string& base) {
  root_ = MakeTempDir("lv-root-", base);
  rundir_ = MakeTempDir("lv-run-", base);
  setenv("LV_ROOT", root_.c_str(), 1);
  setenv("LV_RUNDIR", rundir_.c_str(), 1);
}

// The variables are put back after the folders go (members end last).
ScopedStore::~ScopedStore() {
  RemoveTree(root_);
  RemoveTree(rundir_);
}

}  // namespace lvtest
