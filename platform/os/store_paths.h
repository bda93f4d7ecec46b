// Where the suite keeps its persistent and its volatile state.
//
// LV_ROOT (default $XDG_CONFIG_HOME/lorvane, else ~/.config/lorvane) holds
// the registry hives and win.ini. LV_RUNDIR (default $XDG_RUNTIME_DIR/lorvane,
// else a private folder under the temporary directory) holds what is gone
// after a reboot: the volatile hive HKLM\HARDWARE, sockets and locks.
#pragma once

#include <string>

namespace lv::os {

// The folders, resolved from the environment on every call (tests change
// it). Neither is created here; EnsurePrivateDir does that.
std::string StoreRoot();
std::string RunDir();

// Creates the folder and its missing parents with mode 0700. False with
// errno set when it cannot.
bool EnsurePrivateDir(const std::string& path);

}  // namespace lv::os
