// Where the suite keeps its persistent and its volatile state.
//
// LV_ROOT (default $XDG_CONFIG_HOME/lorvane, else ~/.config/lorvane) holds
// the registry hives and win.ini. LV_RUNDIR (default $XDG_RUNTIME_DIR/lorvane,
// else $TMPDIR/lorvane-<uid>) holds what is gone after a reboot: the volatile
// hive HKLM\HARDWARE, sockets and the driver's event log.
//
// Both are used only when they are private to the user running the
// program: a folder, not a symbolic link, owned by that user, with no
// permission for group or others (0700), and below folders that nobody
// else can change (each owned by that user or root, and sticky where others
// may write). Otherwise another local user could make them first, or swap
// them, and have a program (a root daemon above all) write, read or replace
// files of their choosing. Folders the suite makes itself get mode 0700.
#pragma once

#include <string>

namespace lv::os {

// The folders, resolved from the environment on every call (tests change
// it). Neither is created here; EnsurePrivateDir does that.
std::string StoreRoot();
std::string RunDir();

enum class FolderState { kPrivate, kMissing, kRefused };

// Checks an existing folder as above without changing anything: kMissing
// when it does not exist, kRefused (with *why saying what is wrong) when
// it may not hold the suite's state.
FolderState CheckPrivateDir(const std::string& path, std::string* why = nullptr);

// Makes the folder and its missing parents with mode 0700, then checks it.
// False with *why (and errno) set when it cannot be made or is refused.
bool EnsurePrivateDir(const std::string& path, std::string* why = nullptr);

// For a file of the store, under StoreRoot() or RunDir(): checks every
// folder from that base down to the file's folder (making missing ones when
// `create`). True for a file elsewhere, and, without `create`, when a folder
// is missing (the file is then absent). *why names the folder and the fault.
bool StoreFileFolderUsable(const std::string& file, bool create, std::string* why = nullptr);

// One line for a user: "the run folder /tmp/lorvane-0 is refused: <why>;
// set LV_RUNDIR to a folder of your own". `what` is "run" or "store".
std::string RefusedFolderText(const std::string& what, const std::string& path, const std::string& why);

}  // namespace lv::os
