// What a process holds, as /proc shows it: descriptors, inotify instances
// and threads. Tests count them to see what a number of ports costs; the
// lvdrvd benchmarks read the descriptors and inotify instances here too.
#pragma once

#include <dirent.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace lvdrvtest {

struct ProcessFigures {
  int fds = 0;
  int inotify_instances = 0;
  int sockets = 0;
  int threads = 0;
  // What a driver's idle port holds (events, ptys), without the sockets:
  // connections of programs on lvdrvd's socket end a moment after their
  // requests.
  int FdsButSockets() const { return fds - sockets; }
};

// The entries of a folder; for descriptors, also how many name an inotify
// instance and how many a socket.
inline int CountEntries(const std::string& folder, ProcessFigures* kinds = nullptr) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return -1;
  int count = 0;
  while (dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    ++count;
    if (kinds == nullptr) continue;
    char target[64] = {};
    std::string path = folder + "/" + entry->d_name;
    if (::readlink(path.c_str(), target, sizeof target - 1) <= 0) continue;
    if (std::strcmp(target, "anon_inode:inotify") == 0) ++kinds->inotify_instances;
    if (std::strncmp(target, "socket:", 7) == 0) ++kinds->sockets;
  }
  ::closedir(dir);
  return count;
}

inline ProcessFigures ReadProcessFigures(pid_t pid = ::getpid()) {
  ProcessFigures figures;
  const std::string proc = "/proc/" + std::to_string(pid);
  figures.fds = CountEntries(proc + "/fd", &figures);
  figures.threads = CountEntries(proc + "/task");
  return figures;
}

}  // namespace lvdrvtest
