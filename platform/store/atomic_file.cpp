/*
 * Provides whole-file reads and crash-safe replacement of a file. WriteFileAtomically writes to a
 * temporary file beside the target, named path + ".tmp." + pid + "." + 16 hex digits, syncs it,
 * renames it over the target, and then syncs the folder. RemoveStaleTemporaries uses WriterOf to
 * parse that name back into a pid and deletes only the temporaries whose writer process is gone.
 * SetAside moves a file to a free ".bad" name.
 */
#include "platform/store/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace lv::store {
namespace {

constexpr std::string_view kTemporaryMark = ".tmp.";

// Loops because write may store fewer bytes than asked. EINTR retries; any other error stops with
// false.
bool WriteAll(int fd, const std::string& content) {
  std::size_t done = 0;
  while (done < content.size()) {
    ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  // A bare file name has no parent, so "hklm.reg" gives ".".
  return folder.empty() ? "." : folder;
}

void SyncFolderOf(const std::string& path) {
  int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    // Syncing the folder makes the rename itself durable. Failures here are ignored because the
    // data is already in place.
    fsync(fd);
    close(fd);
  }
}

// 16 hexadecimal digits from the kernel's random source.
std::string RandomHex() {
  std::uint64_t value = 0;
  auto* bytes = reinterpret_cast<unsigned char*>(&value);
  std::size_t got = 0;
  while (got < sizeof value) {
    // Partial reads are continued and EINTR retried. Any other failure stops and leaves the
    // remaining bytes unfilled.
    ssize_t n = getrandom(bytes + got, sizeof value - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// A new temporary file beside path, open for writing; -1 with errno set.
int CreateTemporary(const std::string& path, unsigned mode, std::string& name) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    name = path + std::string(kTemporaryMark) + std::to_string(getpid()) + "." + RandomHex();
    // O_EXCL makes a name collision fail with EEXIST, which retries with new random digits up to
    // 16 times. O_NOFOLLOW refuses a symlink at that name, and any other error returns at once.
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The writer's pid of a temporary file name of `base`: base + ".tmp." +
// digits, optionally followed by "." and hexadecimal digits.
std::optional<pid_t> WriterOf(std::string_view entry, std::string_view base) {
  // For base "hklm.reg", "hklm.reg.tmp.4242.00ab" and "hklm.reg.tmp.4242" both give 4242.
  // "hklm.reg.tmp.4242." and "hklm.reg.tmp.x" give nullopt.
  if (!entry.starts_with(base) || entry.substr(base.size()).substr(0, kTemporaryMark.size()) != kTemporaryMark) {
    return std::nullopt;
  }
  std::string_view rest = entry.substr(base.size() + kTemporaryMark.size());
  std::size_t digits = 0;
  long long pid = 0;
  // At most 10 digits are read, so the value cannot overflow before the INT32_MAX check.
  while (digits < rest.size() && digits < 10 && rest[digits] >= '0' && rest[digits] <= '9') {
    pid = pid * 10 + (rest[digits] - '0');
    ++digits;
  }
  if (digits == 0 || pid <= 0 || pid > INT32_MAX) return std::nullopt;
  rest.remove_prefix(digits);
  if (!rest.empty()) {
    if (rest.front() != '.' || rest.size() == 1) return std::nullopt;
    for (char c : rest.substr(1)) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    }
  }
  return static_cast<pid_t>(pid);
}

// Signal 0 only probes. EPERM means the process exists but belongs to someone else, so it counts
// as alive.
bool ProcessLives(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

ReadResult ReadWholeFile(const std::string& path, std::string& content, Links links) {
  content.clear();
  // With Links::kRefuse, a symlink at path fails the open instead of being followed.
  int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | (links == Links::kRefuse ? O_NOFOLLOW : 0);
  int fd = open(path.c_str(), flags);
  if (fd < 0) return errno == ENOENT ? ReadResult::kMissing : ReadResult::kError;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      // errno is saved around close so the caller sees the read error.
      int saved = errno;
      close(fd);
      errno = saved;
      return ReadResult::kError;
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return ReadResult::kOk;
}

bool WriteFileAtomically(const std::string& path, const std::string& content, unsigned mode) {
  std::string temporary;
  int fd = CreateTemporary(path, mode, temporary);
  if (fd < 0) return false;
  // fchmod sets the exact mode, since the mode given to open is reduced by the umask. errno from
  // the first failing step is kept for the caller.
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, content) && fsync(fd) == 0;
  int saved = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  // rename replaces path in one step, so readers see either the old content or the new, never a
  // partial file.
  if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    // On failure the temporary file is removed and path is left untouched.
    unlink(temporary.c_str());
    errno = saved;
    return false;
  }
  SyncFolderOf(path);
  return true;
}

int RemoveStaleTemporaries(const std::string& path) {
  const std::string base = std::filesystem::path(path).filename().string();
  const std::string folder = FolderOf(path);
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return 0;
  int removed = 0;
  while (dirent* entry = readdir(dir)) {
    std::optional<pid_t> writer = WriterOf(entry->d_name, base);
    // Only temporaries of this file's base name are considered, and those of live writers are left
    // alone.
    if (!writer || ProcessLives(*writer)) continue;
    if (unlinkat(dirfd(dir), entry->d_name, 0) == 0) ++removed;
  }
  closedir(dir);
  return removed;
}

std::string SetAside(const std::string& path) {
  std::string target = path + ".bad";
  struct stat info {};
  // lstat counts any existing entry, a dangling symlink included, as taken. The target tries
  // path.bad, then path.bad.1, path.bad.2 and so on.
  for (int n = 1; lstat(target.c_str(), &info) == 0; ++n) target = path + ".bad." + std::to_string(n);
  // An empty string means the rename failed and path is still in place.
  return rename(path.c_str(), target.c_str()) == 0 ? target : std::string();
}

}  // namespace lv::store
