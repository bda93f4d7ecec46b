/*
 * Finds the HTML Help control's file from the default value of its class key, checks that the file
 * exists, loads it and binds both entries. The header's globals are set only when every step
 * succeeds, and the reason for a failure stays in a static string. One static library object holds
 * the control, and unloading clears the globals before it closes the library.
 */
#include "lvadmin/uikit/help/hh.h"

#include <unistd.h>

#include "platform/os/dynlib.h"
#include "platform/registry/registry.h"

namespace lv::uikit {
namespace {

lv::os::DynamicLibrary& ControlLibrary() {
  static lv::os::DynamicLibrary library;
  return library;
}

std::string& LoadError() {
  static std::string error;
  return error;
}

std::string ReadDefaultValue(HKEY key) {
  DWORD type = 0;
  DWORD size = 0;
  // The first query only reads the value's size and type; a missing, empty or non-string value
  // gives an empty path.
  if (RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || size == 0) return {};
  if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
  std::string value(size, '\0');
  if (RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) != ERROR_SUCCESS) {
    return {};
  }
  // The second query may write fewer bytes, and everything from the first NUL on is cut: a stored
  // "abc" plus NUL, size 4, becomes "abc".
  value.resize(std::min<std::size_t>(size, value.size()));
  const std::size_t nul = value.find('\0');
  if (nul != std::string::npos) value.resize(nul);
  return value;
}

}  // namespace

std::string GetPathToHHCtrlOCX() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, hhctrl::kControlClassKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  std::string path = ReadDefaultValue(key);
  RegCloseKey(key);
  // A registered path whose file does not exist counts as no path.
  if (!path.empty() && access(path.c_str(), F_OK) != 0) path.clear();
  return path;
}

void LoadHtmlHelp() {
  if (HHCtrlHandle != nullptr) return;
  const std::string path = GetPathToHHCtrlOCX();
  if (path.empty()) {
    LoadError() = "the HTML Help control is not registered, or its file is missing";
    return;
  }
  lv::os::DynamicLibrary& library = ControlLibrary();
  if (!library.LoadFile(path)) {
    LoadError() = library.Error();
    return;
  }
  // Both entries are looked up before any global is set, so a failure leaves every global null.
  auto a = reinterpret_cast<hhctrl::HtmlHelpAProc>(library.Symbol(hhctrl::kEntryHtmlHelpA));
  auto w = reinterpret_cast<hhctrl::HtmlHelpWProc>(library.Symbol(hhctrl::kEntryHtmlHelpW));
  if (a == nullptr || w == nullptr) {
    // A control without its entries is no control: nothing may call it.
    LoadError() = library.Error();
    library.Unload();
    return;
  }
  HHCtrlHandle = library.Handle();
  HtmlHelpA = a;
  HtmlHelpW = w;
  HtmlHelp = a;
  LoadError().clear();
}

void UnloadHtmlHelp() {
  // The globals are cleared before the library closes, so no caller can reach an entry into
  // unloaded code.
  if (HHCtrlHandle == nullptr) return;
  HtmlHelpA = nullptr;
  HtmlHelpW = nullptr;
  HtmlHelp = nullptr;
  HHCtrlHandle = nullptr;
  ControlLibrary().Unload();
}

const std::string& HtmlHelpLoadError() { return LoadError(); }

void InitHhUnit() {
  // AutoLoadAPI has to be set to false before this runs to keep the control unloaded.
  if (AutoLoadAPI) LoadHtmlHelp();
}

void FinalizeHhUnit() { UnloadHtmlHelp(); }

}  // namespace lv::uikit
