// Test surroundings: the OS family and the system's serial device map.
#pragma once

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/os_class.h"
#include "platform/registry/registry.h"

namespace commap_test {

// Selects an OS family for the lifetime of the object.
class ScopedOsClass {
 public:
  explicit ScopedOsClass(int os_class) {
    setenv("LV_OSCLASS", std::to_string(os_class).c_str(), 1);
    lv::os::ResetOsClassForTests();
  }
  ~ScopedOsClass() {
    unsetenv("LV_OSCLASS");
    lv::os::ResetOsClassForTests();
  }
};

// Writes values (name, data) into HKLM\HARDWARE\DEVICEMAP\SERIALCOMM.
inline void SeedSerialComm(const std::vector<std::pair<std::string, std::string>>& values) {
  HKEY map = nullptr;
  RegCreateKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                  &map, nullptr);
  for (const auto& [name, data] : values) {
    RegSetValueExA(map, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                   static_cast<DWORD>(data.size() + 1));
  }
  RegCloseKey(map);
}

}  // namespace commap_test
