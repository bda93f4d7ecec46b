/*
 * Holds the help bridge's process-wide globals and fills them once in InitHhFuncs. These are the
 * program's path split into folder and name, the command line, debug mode, the debug log's folder,
 * and the versions and friendly names of the help control and browser component. InitHhFuncs
 * resets every field before filling them and calls ResetDebugFile last, because the log needs
 * DBG_DIR and DebugMode already set. The file also derives the Windows, system and per-user
 * temporary folders from environment variables.
 */
#include "lvadmin/uikit/help/hh_funcs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "lvadmin/uikit/help/hh.h"
#include "lvadmin/uikit/help/hh_debug_log.h"
#include "lvadmin/uikit/help/hh_versions.h"
#include "platform/os/store_paths.h"

namespace lv::uikit {
namespace {

// The folder part of a path with trailing slashes removed: "" for a bare name, "/" for a file at
// the root. For example "/opt/lv/app" gives "/opt/lv", "/app" gives "/" and "a//b" gives "a".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  std::string folder = path.substr(0, slash);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder.empty() ? "/" : folder;
}

// Everything after the last "/", or the whole path when it has none.
std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool IsFolder(const std::string& path) {
  struct stat st{};
  // stat follows links, so a link to a folder counts as a folder. An empty path is rejected before
  // stat is called.
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

HhFuncsGlobals& HhGlobals() {
  // Function-local static: it is created on first use, and one instance is shared by every caller.
  static HhFuncsGlobals globals;
  return globals;
}

HhStartInfo CurrentStartInfo(int argc, char** argv) {
  HhStartInfo start;
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Falls back to argv[0] when the link cannot be read, and to "" when there is no argument
  // either.
  start.module_path = ec ? (argc > 0 ? argv[0] : "") : self.string();
  for (int i = 0; i < argc; ++i) start.args.emplace_back(argv[i]);
  return start;
}

bool DetectDebugMode(const std::string& module_dir, const std::vector<std::string>& args) {
  // The marker file only has to exist; its contents are never read.
  if (access((module_dir + "/debug.debug").c_str(), F_OK) == 0) return true;
  // Starts at 1 so the program's own name never switches debug mode on.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string arg = Lower(args[i]);
    if (arg == "/debug" || arg == "-debug") return true;
  }
  return false;
}

std::string GetWinDir() {
  // An empty LV_WINDIR counts as unset. Trailing slashes are trimmed, but a lone "/" stays.
  if (const char* folder = std::getenv("LV_WINDIR"); folder != nullptr && *folder != '\0') {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
  }
  return lv::os::StoreRoot() + "/windows";
}

std::string GetWinSysDir() { return GetWinDir() + "/system32"; }

std::string GetWinTempDir() {
  const char* tmpdir = std::getenv("TMPDIR");
  // TMPDIR is used only when it names an existing folder.
  std::string base = tmpdir != nullptr && IsFolder(tmpdir) ? tmpdir : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // One folder per effective user, e.g. "/tmp/lvadmin-1000" for user 1000.
  const std::string folder = base + "/lvadmin-" + std::to_string(geteuid());
  // An existing entry is accepted here and checked in the next steps. Any other mkdir failure
  // gives "".
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  // Only a real folder of this user's own, which nobody else may write:
  // never a link that someone laid there beforehand.
  struct stat st{};
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return {};
  // Group and other permission bits are cleared. If that fails, the folder is refused.
  if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return {};
  return folder;
}

void InitHhFuncs(const HhStartInfo& start) {
  HhFuncsGlobals& g = HhGlobals();
  // Every field returns to its default first, so a second call keeps nothing from the first.
  g = HhFuncsGlobals{};
  g.ModulePath = start.module_path;
  g.ModuleDir = FolderOf(start.module_path);
  g.ModuleName = NameOf(start.module_path);
  g.RunDir = start.args.empty() ? std::string() : FolderOf(start.args.front());
  g.Args = start.args;
  // The log goes beside the program when that folder is writable, else into the private temporary
  // folder. Both can fail, which leaves DBG_DIR empty.
  g.DBG_DIR = IsDirWritable(g.ModuleDir) ? g.ModuleDir : GetWinTempDir();
  g.DebugMode = DetectDebugMode(g.ModuleDir, start.args);

  g.hhVerStr = GetFileVer(GetPathToHHCtrlOCX(), &g.hhMajVer, &g.hhMinVer, &g.hhBuildNo, &g.hhSubBuildNo);
  g.hhInstalled = !g.hhVerStr.empty();
  FileVersion ie;
  g.ieVerStr = GetIEVer(&ie);
  g.ieInstalled = !g.ieVerStr.empty();
  // The four numbers that GetFileVer wrote are repacked into a FileVersion only for naming.
  g.hhFriendlyVerStr = HhFriendlyName(g.hhInstalled, {g.hhMajVer, g.hhMinVer, g.hhBuildNo, g.hhSubBuildNo});
  g.ieFriendlyVerStr = IeFriendlyName(g.ieInstalled, ie);
  // Must come last, since the log's path and whether its header is written depend on DBG_DIR and
  // DebugMode set above.
  ResetDebugFile();
}

}  // namespace lv::uikit
