// Unit Hh_funcs: the values the help bridge fixes once at start (the
// module's own path and folders, debug mode, the debug log's folder, the
// versions of the help control and the browser component) and the folders
// of the system it runs on.
//
// The values keep the unit's names without their leading underscore, which
// C++ reserves before a capital letter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lv::uikit {

struct HhFuncsGlobals {
  std::string ModulePath;  // the running program's full path
  std::string ModuleDir;   // its folder, without a trailing "/"
  std::string ModuleName;  // its file name
  std::string RunDir;      // the folder of argument 0, without a trailing "/"
  std::vector<std::string> Args;  // the command line, argument 0 first
  bool DebugMode = false;
  std::string DBG_FILENAME = "/HHDebug.txt";
  std::string DBG_DIR;     // empty: no folder for the log could be had
  std::string hhVerStr;
  std::uint16_t hhMajVer = 0, hhMinVer = 0, hhBuildNo = 0, hhSubBuildNo = 0;
  bool hhInstalled = false;
  std::string hhFriendlyVerStr;
  std::string ieVerStr;
  bool ieInstalled = false;
  std::string ieFriendlyVerStr;
};

HhFuncsGlobals& HhGlobals();

// Where the unit starts from: the program's path and its command line.
struct HhStartInfo {
  std::string module_path;
  std::vector<std::string> args;  // argument 0 first
};

// The running program's own path (/proc/self/exe) and the command line.
HhStartInfo CurrentStartInfo(int argc, char** argv);

// Fills the globals in the unit's order and resets the debug log.
void InitHhFuncs(const HhStartInfo& start);

// Debug mode: a file "debug.debug" in the module's folder, or an argument
// from the first on (never argument 0) equal to "/debug" or "-debug" in
// any case.
bool DetectDebugMode(const std::string& module_dir, const std::vector<std::string>& args);

// The Windows folder: $LV_WINDIR, else "windows" in the store ($LV_ROOT).
std::string GetWinDir();
// Its system folder: "system32" in the Windows folder.
std::string GetWinSysDir();
// The temporary folder of this user: a folder of the user's own, mode
// 0700, in $TMPDIR (else /tmp); empty when no safe one can be had.
std::string GetWinTempDir();

}  // namespace lv::uikit
