#include "platform/os/store_paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace lv::os {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

std::string HomeDir() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  if (const passwd* entry = getpwuid(getuid())) return entry->pw_dir;
  return "/tmp";
}

}  // namespace

std::string StoreRoot() {
  std::string root = Env("LV_ROOT");
  if (!root.empty()) return root;
  std::string config = Env("XDG_CONFIG_HOME");
  if (!config.empty()) return config + "/lorvane";
  return HomeDir() + "/.config/lorvane";
}

std::string RunDir() {
  std::string dir = Env("LV_RUNDIR");
  if (!dir.empty()) return dir;
  std::string runtime = Env("XDG_RUNTIME_DIR");
  if (!runtime.empty()) return runtime + "/lorvane";
  std::string tmp = Env("TMPDIR");
  if (tmp.empty()) tmp = "/tmp";
  return tmp + "/lorvane-" + std::to_string(getuid());
}

bool EnsurePrivateDir(const std::string& path) {
  if (path.empty()) {
    errno = EINVAL;
    return false;
  }
  std::filesystem::path target(path);
  std::filesystem::path partial;
  for (const auto& piece : target) {
    partial /= piece;
    if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  if (!S_ISDIR(info.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

}  // namespace lv::os
