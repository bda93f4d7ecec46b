// Which hive file holds a key.
#pragma once

#include <string>
#include <vector>

#include "platform/store/document.h"

namespace lv::reg {

enum class RootId { kClassesRoot, kCurrentUser, kLocalMachine };

struct HiveLocation {
  std::string file;                  // the hive's file
  lv::store::DocumentFactory make;   // makes an empty hive of that file
  std::vector<std::string> parts;    // the key's path inside the hive
  bool local_machine_root = false;   // HKLM itself, which also shows HARDWARE
};

// HKLM\HARDWARE (and below) lives in the volatile hive under $LV_RUNDIR;
// everything else in the root's hive under $LV_ROOT.
HiveLocation Locate(RootId root, const std::vector<std::string>& parts);

inline constexpr const char* kVolatileKey = "HARDWARE";

}  // namespace lv::reg
