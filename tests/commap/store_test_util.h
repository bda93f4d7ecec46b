// Reading the files of the store and the fixtures they are compared with.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/os/store_paths.h"

namespace commap_test {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string FixturePath(const std::string& name) { return std::string(LV_COMMAP_FIXTURES) + "/" + name; }

// The expected content of a fixture. With LV_COMMAP_UPDATE_FIXTURES set the
// actual content is written there first, to be reviewed before it is kept.
inline std::string Fixture(const std::string& name, const std::string& actual) {
  if (std::getenv("LV_COMMAP_UPDATE_FIXTURES")) std::ofstream(FixturePath(name), std::ios::binary) << actual;
  return ReadFile(FixturePath(name));
}

inline std::string MachineHive() { return ReadFile(lv::os::StoreRoot() + "/registry/HKEY_LOCAL_MACHINE.reg"); }
inline std::string HardwareHive() {
  return ReadFile(lv::os::RunDir() + "/registry/HKEY_LOCAL_MACHINE-HARDWARE.reg");
}
inline std::string WinIni() { return ReadFile(lv::os::StoreRoot() + "/win.ini"); }

}  // namespace commap_test
