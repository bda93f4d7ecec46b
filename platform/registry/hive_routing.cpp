/*
 * Maps a registry root and a key path to the hive file that holds the key and to a factory that
 * makes an empty hive for that file. Only HKLM is split, between a volatile hive under RunDir()
 * and the persistent one under StoreRoot(); the key path is returned relative to the chosen hive.
 */
#include "platform/registry/hive_routing.h"

#include "platform/ini/ini_file.h"
#include "platform/os/store_paths.h"
#include "platform/registry/hive.h"

namespace lv::reg {
namespace {

std::unique_ptr<lv::store::Document> MakeClassesRoot() { return std::make_unique<Hive>("HKEY_CLASSES_ROOT"); }
std::unique_ptr<lv::store::Document> MakeCurrentUser() { return std::make_unique<Hive>("HKEY_CURRENT_USER"); }
std::unique_ptr<lv::store::Document> MakeLocalMachine() { return std::make_unique<Hive>("HKEY_LOCAL_MACHINE"); }
std::unique_ptr<lv::store::Document> MakeHardware() {
  return std::make_unique<Hive>("HKEY_LOCAL_MACHINE\\HARDWARE");
}

// For example StoreRoot()/registry/HKEY_CLASSES_ROOT.reg.
std::string HiveFile(const std::string& folder, const char* name) {
  return folder + "/registry/" + name + ".reg";
}

}  // namespace

HiveLocation Locate(RootId root, const std::vector<std::string>& parts) {
  HiveLocation location;
  location.parts = parts;
  switch (root) {
    case RootId::kClassesRoot:
      location.file = HiveFile(lv::os::StoreRoot(), "HKEY_CLASSES_ROOT");
      location.make = MakeClassesRoot;
      break;
    case RootId::kCurrentUser:
      location.file = HiveFile(lv::os::StoreRoot(), "HKEY_CURRENT_USER");
      location.make = MakeCurrentUser;
      break;
    case RootId::kLocalMachine:
      // The first part is compared with HARDWARE ignoring case and then dropped:
      // {"HARDWARE","DESCRIPTION"} becomes {"DESCRIPTION"} inside HKEY_LOCAL_MACHINE-HARDWARE.reg.
      if (!parts.empty() && lv::ini::EqualsNoCase(parts.front(), kVolatileKey)) {
        location.file = HiveFile(lv::os::RunDir(), "HKEY_LOCAL_MACHINE-HARDWARE");
        location.make = MakeHardware;
        location.parts.erase(location.parts.begin());
      } else {
        location.file = HiveFile(lv::os::StoreRoot(), "HKEY_LOCAL_MACHINE");
        location.make = MakeLocalMachine;
        // Set only for HKLM itself, with no parts at all.
        location.local_machine_root = parts.empty();
      }
      break;
  }
  return location;
}

}  // namespace lv::reg
