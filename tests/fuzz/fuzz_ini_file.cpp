// Fuzz target: the in-memory ini file read from any text. The text it
// writes reads back to itself, and every value reads as an integer without
// undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ini/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lv::ini::IniFile ini;
  ini.SetText(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string written = ini.Text();
  lv::ini::IniFile again;
  again.SetText(written);
  if (again.Text() != written) std::abort();
  for (const std::string& section : ini.Sections()) {
    if (!again.SectionExists(section)) std::abort();
    for (const std::string& key : ini.Keys(section)) {
      if (again.ReadString(section, key, "\x01") != ini.ReadString(section, key, "\x02")) std::abort();
      ini.ReadInteger(section, key, 0);
      ini.ReadBool(section, key, false);
    }
  }
  return 0;
}
