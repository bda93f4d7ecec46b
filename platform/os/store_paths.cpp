/*
 * Finds the store and run folders from the environment and decides whether a folder may hold the
 * suite's state. CheckPrivateDir checks the folder itself with lstat (kind, owner, mode), then
 * walks every folder above it, both as written and after realpath, and remembers the folder's
 * device and inode so that a later check of the same unchanged folder skips that walk.
 * EnsurePrivateDir makes each missing component with mode 0700 and then runs the same check.
 * StoreFileFolderUsable picks the deeper base a file lies under, checks or makes it, then checks
 * each folder between that base and the file. Refusals set errno to EPERM and give a reason
 * through the optional why pointer; one mutex guards the cache.
 */
#include "platform/os/store_paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>

namespace lv::os {
namespace {

namespace fs = std::filesystem;

// A variable that is unset and one set to the empty string both give "", so every caller treats
// both as absent.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

// Falls back on the password entry of the real uid, and then on /tmp when neither gives a home.
std::string HomeDir() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  if (const passwd* entry = getpwuid(getuid())) return entry->pw_dir;
  return "/tmp";
}

// An absolute, lexically normal path without a trailing separator.
fs::path Normal(const std::string& path) {
  // When the absolute form cannot be had, the path is used as given and only normalized.
  std::error_code ec;
  fs::path absolute = fs::absolute(fs::path(path), ec);
  if (ec) absolute = fs::path(path);
  absolute = absolute.lexically_normal();
  // lexically_normal keeps a trailing separator as an empty filename, so "/a/b/" becomes "/a/b"
  // here; the root "/" is left as it is.
  if (!absolute.has_filename() && absolute.has_parent_path() && absolute != absolute.root_path()) {
    absolute = absolute.parent_path();
  }
  return absolute;
}

std::string UidText(uid_t uid) {
  std::string text = "uid " + std::to_string(uid);
  passwd entry{};
  passwd* found = nullptr;
  char buffer[1024];
  // The user name is added only when the reentrant lookup finds an entry that fits the 1024-byte
  // buffer; otherwise the text is just "uid 1001".
  if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
    text += std::string(" (") + found->pw_name + ")";
  }
  return text;
}

std::string ModeText(mode_t mode) {
  char text[8];
  // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file type,
  // so a folder of mode 040755 prints "0755".
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Always returns false, so callers can return it directly as their refusal.
bool Refuse(std::string* why, const std::string& text) {
  if (why != nullptr) *why = text;
  errno = EPERM;
  return false;
}

// The folder itself: a real folder of ours that, with `private_mode`, only
// we may use. Folders inside a private one need no mode of their own:
// nobody else can reach them.
FolderState CheckItself(const fs::path& folder, struct stat& info, std::string* why, bool private_mode = true) {
  // lstat, not stat, so a symbolic link is examined itself instead of being followed; ENOENT is
  // the only failure that counts as missing.
  if (lstat(folder.c_str(), &info) != 0) {
    if (errno == ENOENT) return FolderState::kMissing;
    if (why != nullptr) *why = std::strerror(errno);
    return FolderState::kRefused;
  }
  std::string fault;
  if (S_ISLNK(info.st_mode)) {
    fault = "it is a symbolic link";
  } else if (!S_ISDIR(info.st_mode)) {
    fault = "it is not a folder";
  } else if (info.st_uid != geteuid()) {
    fault = "it belongs to " + UidText(info.st_uid) + ", not to " + UidText(geteuid());
  } else if (private_mode && (info.st_mode & 077) != 0) {
    fault = "its mode is " + ModeText(info.st_mode) + "; group and others must have no access (0700)";
  }
  if (fault.empty()) return FolderState::kPrivate;
  Refuse(why, fault);
  return FolderState::kRefused;
}

// A folder (or link) above: nobody but us or root may change what it holds.
bool AboveIsSafe(const fs::path& above, std::string* why) {
  struct stat info {};
  if (lstat(above.c_str(), &info) != 0) {
    return Refuse(why, above.string() + " above it cannot be checked: " + std::strerror(errno));
  }
  // Only root or the effective user may own a folder above.
  if (info.st_uid != 0 && info.st_uid != geteuid()) {
    return Refuse(why, above.string() + " above it belongs to " + UidText(info.st_uid));
  }
  // A folder others may write is accepted only with the sticky bit: mode 1777 passes, 0777 is
  // refused. A link above is checked only for its owner.
  if (S_ISDIR(info.st_mode) && (info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0) {
    return Refuse(why, above.string() + " above it may be changed by others (mode " + ModeText(info.st_mode) +
                           ", not sticky)");
  }
  return true;
}

// Every folder above `folder`, by the path as written (links included) and
// by the path the links lead to.
bool EverythingAboveIsSafe(const fs::path& folder, std::string* why) {
  fs::path walked;
  // Walks the parent as written, component by component, so a link on the way is checked itself;
  // for /home/u/x it checks "/", "/home" and "/home/u".
  for (const fs::path& part : folder.parent_path()) {
    walked /= part;
    if (!AboveIsSafe(walked, why)) return false;
  }
  // Then the folders the links lead to are walked again from the resolved parent; a parent that
  // cannot be resolved refuses the folder.
  char* real = realpath(folder.parent_path().c_str(), nullptr);
  if (real == nullptr) {
    return Refuse(why, folder.parent_path().string() + " above it cannot be resolved: " + std::strerror(errno));
  }
  fs::path resolved(real);
  std::free(real);
  walked.clear();
  for (const fs::path& part : resolved) {
    walked /= part;
    if (!AboveIsSafe(walked, why)) return false;
  }
  return true;
}

// Folders found private, by path, with the identity they had then: a
// second look at an unchanged folder needs one lstat, not the whole walk.
struct Identity {
  dev_t device;
  ino_t inode;
};
// Guards g_checked, which CheckPrivateDir reads and fills from any thread.
std::mutex g_checked_mutex;
std::map<std::string, Identity> g_checked;

}  // namespace

// Read on every call; LV_ROOT wins over XDG_CONFIG_HOME, which wins over the home folder.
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
  // The last fallback uses the real uid: with TMPDIR unset and uid 1000 it gives
  // /tmp/lorvane-1000.
  return tmp + "/lorvane-" + std::to_string(getuid());
}

FolderState CheckPrivateDir(const std::string& path, std::string* why) {
  if (path.empty()) {
    Refuse(why, "no folder named");
    return FolderState::kRefused;
  }
  const fs::path folder = Normal(path);
  struct stat info {};
  // The folder itself is checked with lstat on every call; the cache only spares the walk above.
  FolderState state = CheckItself(folder, info, why);
  if (state != FolderState::kPrivate) return state;
  {
    std::lock_guard lock(g_checked_mutex);
    auto found = g_checked.find(folder.string());
    // A hit needs the same device and inode, so a different folder put at the same path misses and
    // is walked again.
    if (found != g_checked.end() && found->second.device == info.st_dev && found->second.inode == info.st_ino) {
      return FolderState::kPrivate;
    }
  }
  // The mutex is not held during the walk, so two threads may both walk the same folder before
  // either records it.
  if (!EverythingAboveIsSafe(folder, why)) return FolderState::kRefused;
  std::lock_guard lock(g_checked_mutex);
  g_checked[folder.string()] = {info.st_dev, info.st_ino};
  return FolderState::kPrivate;
}

bool EnsurePrivateDir(const std::string& path, std::string* why) {
  if (path.empty()) return Refuse(why, "no folder named");
  const fs::path folder = Normal(path);
  fs::path partial;
  // Each component from the root is made with 0700; EEXIST is accepted because the result is
  // checked afterwards.
  for (const fs::path& part : folder) {
    partial /= part;
    if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      if (why != nullptr) *why = "cannot make " + partial.string() + ": " + std::strerror(errno);
      return false;
    }
  }
  switch (CheckPrivateDir(folder.string(), why)) {
    case FolderState::kPrivate: return true;
    case FolderState::kMissing:
      if (why != nullptr) *why = "it vanished while it was made";
      errno = ENOENT;
      return false;
    case FolderState::kRefused: return false;
  }
  // Reached only for a value outside the three enumerators.
  return false;
}

bool StoreFileFolderUsable(const std::string& file, bool create, std::string* why) {
  const fs::path folder = Normal(fs::path(file).parent_path().string());
  // The base the file lies under; the deeper one when one is inside the other.
  std::string what;
  fs::path base;
  // Both bases are tried, so a file under LV_RUNDIR placed inside LV_ROOT is judged by the run
  // folder.
  for (const auto& [name, candidate] : {std::pair{"store", StoreRoot()}, std::pair{"run", RunDir()}}) {
    if (candidate.empty()) continue;
    fs::path normal = Normal(candidate);
    // The base contains the file's folder when every component of the base matches, in order, the
    // start of the folder's components.
    auto [end, unused] = std::mismatch(normal.begin(), normal.end(), folder.begin(), folder.end());
    if (end != normal.end()) continue;
    // The base with more components is the deeper one and wins.
    if (base.empty() || std::distance(normal.begin(), normal.end()) > std::distance(base.begin(), base.end())) {
      base = normal;
      what = name;
    }
  }
  // A file outside both bases is not checked at all.
  if (base.empty()) return true;
  std::string reason;
  if (create) {
    if (!EnsurePrivateDir(base.string(), &reason)) {
      if (why != nullptr) *why = RefusedFolderText(what, base.string(), reason);
      return false;
    }
  } else {
    FolderState state = CheckPrivateDir(base.string(), &reason);
    // Without create, a missing base means the file cannot exist yet, which is not a refusal.
    if (state == FolderState::kMissing) return true;
    if (state == FolderState::kRefused) {
      if (why != nullptr) *why = RefusedFolderText(what, base.string(), reason);
      return false;
    }
  }
  // The folders between the base and the file, inside a private folder:
  // they must be real folders of ours, whatever their mode.
  fs::path below = base;
  // Starts after as many components as the base has, so only the folders below the base are
  // visited, in order.
  for (auto part = std::next(folder.begin(), std::distance(base.begin(), base.end())); part != folder.end(); ++part) {
    below /= *part;
    if (create && mkdir(below.c_str(), 0700) != 0 && errno != EEXIST) {
      if (why != nullptr) *why = "cannot make " + below.string() + ": " + std::strerror(errno);
      return false;
    }
    struct stat info {};
    // private_mode false: these folders must be real folders owned by the effective user, whatever
    // their mode.
    FolderState state = CheckItself(below, info, &reason, false);
    if (state == FolderState::kMissing && !create) return true;
    if (state != FolderState::kPrivate) {
      if (why != nullptr) *why = RefusedFolderText(what, below.string(), reason);
      return false;
    }
  }
  return true;
}

std::string RefusedFolderText(const std::string& what, const std::string& path, const std::string& why) {
  // Any `what` other than "run" names LV_ROOT.
  const char* variable = what == "run" ? "LV_RUNDIR" : "LV_ROOT";
  return "the " + what + " folder " + path + " is refused: " + why + " (set " + variable +
         " to a folder of your own)";
}

}  // namespace lv::os
