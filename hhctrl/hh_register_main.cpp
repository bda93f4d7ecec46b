// Registers the HTML Help control in the store, as a system's installer
// would: the control's class key names the library's file.
//   hhctrl_register [--unregister] [<library>]
// The library defaults to libhhctrl.so beside this program.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "hhctrl/html_help_api.h"
#include "platform/os/program_files.h"
#include "platform/registry/registry.h"

namespace {

// Makes the library's path absolute, so the stored value does not depend on the directory the
// installer ran in, and writes it as the default value of the class key; returns 1 if the file
// cannot be read or the key cannot be written.
int Register(const std::string& library) {
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::absolute(library, ec);
  if (ec || access(file.c_str(), R_OK) != 0) {
    std::fprintf(stderr, "hhctrl_register: %s cannot be read\n", library.c_str());
    return 1;
  }
  HKEY key = nullptr;
  LONG rc = RegCreateKeyExA(HKEY_CLASSES_ROOT, hhctrl::kControlClassKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_WRITE, nullptr, &key, nullptr);
  if (rc == ERROR_SUCCESS) {
    const std::string value = file.string();
    // The size counts the terminating NUL, as REG_SZ data includes it.
    rc = RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1));
    // Closed whether or not the write succeeded; rc keeps the write's result.
    RegCloseKey(key);
  }
  if (rc != ERROR_SUCCESS) {
    std::fprintf(stderr, "hhctrl_register: the class key could not be written (error %d)\n", rc);
    return 1;
  }
  std::printf("registered %s\n", file.c_str());
  return 0;
}

int Unregister() {
  const std::string key = hhctrl::kControlClassKey;
  // Removes the whole class key, not only its last part: "CLSID\\{...}\\InprocServer32" is cut at
  // its last backslash to "CLSID\\{...}".
  const std::string clsid = key.substr(0, key.rfind('\\'));
  const LONG rc = RegDeleteTreeA(HKEY_CLASSES_ROOT, clsid.c_str());
  // A key that is already absent counts as removed, so unregistering twice still returns 0.
  if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) {
    std::fprintf(stderr, "hhctrl_register: the class key could not be removed (error %d)\n", rc);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool unregister = false;
  std::string library;
  // At most one library may be given; a second one, or any other option, gives the usage text and
  // exit code 2.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (arg == "--unregister") {
      unregister = true;
    } else if (library.empty() && !arg.starts_with("-")) {
      library = arg;
    } else {
      std::fprintf(stderr, "usage: hhctrl_register [--unregister] [<library>]\n");
      return 2;
    }
  }
  if (unregister) return Unregister();
  if (library.empty()) library = lv::os::ProgramFolder() + "/libhhctrl.so";
  return Register(library);
}
