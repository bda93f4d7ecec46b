/*
 * Manages the links of the folder: each is set by renaming a fresh link over it, and removed only
 * when it is a symbolic link, only while it names a given target, or all at once for a whole
 * folder.
 */
#include "lvdrv/ptybridge/link_folder.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace lvdrv::ptybridge {

bool ReplaceLink(const std::string& link, const std::string& target, std::string& error) {
  const std::string temporary = link + ".new";
  // symlink fails on a path that exists, so a ".new" left by an earlier failure goes first.
  RemoveLink(temporary);
  bool linked = ::symlink(target.c_str(), temporary.c_str()) == 0;
  if (linked && ::rename(temporary.c_str(), link.c_str()) == 0) return true;
  // Saved before lstat can overwrite errno.
  int why = errno;
  struct stat st {};
  if (::lstat(link.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    error = "cannot link " + link + ": a directory stands there";
  } else {
    error = "cannot link " + link + ": " + std::strerror(why);
  }
  // The temporary link is removed only when this call made it.
  if (linked) ::unlink(temporary.c_str());
  return false;
}

void RemoveLink(const std::string& link) {
  struct stat st {};
  if (::lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) ::unlink(link.c_str());
}

void RemoveLinkTo(const std::string& link, const std::string& target) {
  char named[4096];
  ssize_t n = ::readlink(link.c_str(), named, sizeof named);
  // readlink does not end the name with a NUL, so the lengths are compared before the bytes.
  if (n >= 0 && static_cast<std::size_t>(n) == target.size() && target.compare(0, target.size(), named, n) == 0) {
    ::unlink(link.c_str());
  }
}

int RemoveStaleLinks(const std::string& folder) {
  // O_NOFOLLOW: a folder that is itself a symbolic link is not opened, and 0 links are removed.
  int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (dir_fd < 0) return 0;
  DIR* dir = ::fdopendir(dir_fd);
  if (dir == nullptr) {
    ::close(dir_fd);
    return 0;
  }
  int removed = 0;
  while (dirent* entry = ::readdir(dir)) {
    struct stat st {};
    if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) continue;
    if (::unlinkat(dir_fd, entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

}  // namespace lvdrv::ptybridge
