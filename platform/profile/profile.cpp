/*
 * The win.ini profile functions over a store document that holds an lv::ini::IniFile read from
 * StoreRoot()/win.ini. Reads take the document through lv::store::ReadDocument and copy the result
 * into the caller's buffer; writes open a WriteScope, change the in-memory ini, mark the path
 * changed and finish the scope. A write that would change nothing returns TRUE before marking or
 * finishing, so win.ini is not rewritten.
 */
#include "platform/profile/profile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ini/ini_file.h"
#include "platform/os/store_paths.h"
#include "platform/store/transaction.h"

namespace {

using lv::store::Access;

class IniDocument : public lv::store::Document {
 public:
  // Never fails: any text becomes an ini document.
  bool Parse(std::string_view text, std::string&) override {
    ini.SetText(text);
    return true;
  }
  std::string Serialize() const override { return ini.Text(); }
  lv::ini::IniFile ini;
};

std::unique_ptr<lv::store::Document> MakeIni() { return std::make_unique<IniDocument>(); }

// Returns 0 and writes nothing for a null buffer or a size of 0; "hello" into size 4 gives "hel"
// and returns 3.
DWORD CopyOut(const std::string& text, LPSTR buffer, DWORD size) {
  if (buffer == nullptr || size == 0) return 0;
  std::size_t count = std::min<std::size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return static_cast<DWORD>(count);
}

// Names as a NUL-separated list ending in a second NUL, cut to fit.
DWORD CopyList(const std::vector<std::string>& names, LPSTR buffer, DWORD size) {
  // A buffer of size 1 receives only a NUL, an empty list.
  if (buffer == nullptr || size < 2) {
    if (buffer != nullptr && size == 1) buffer[0] = '\0';
    return 0;
  }
  std::size_t used = 0;
  for (const std::string& name : names) {
    // The +2 leaves room for the name's NUL and the final NUL. With size 10 and names "ab", "cde":
    // 0+2+2 fits (used 3), 3+3+2 fits (used 7), buffer[7] gets the final NUL and 7 is returned.
    // The first name that does not fit ends the list.
    if (used + name.size() + 2 > size) break;
    std::memcpy(buffer + used, name.c_str(), name.size() + 1);
    used += name.size() + 1;
  }
  buffer[used] = '\0';
  return static_cast<DWORD>(used);
}

}  // namespace

namespace lv::profile {
std::string WinIniPath() { return lv::os::StoreRoot() + "/win.ini"; }
}  // namespace lv::profile

DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer, DWORD size) {
  std::shared_ptr<const lv::store::Document> document;
  lv::store::ReadDocument(lv::profile::WinIniPath(), MakeIni, document);
  const auto& ini = static_cast<const IniDocument&>(*document).ini;
  if (section == nullptr) return CopyList(ini.Sections(), buffer, size);
  if (key == nullptr) return CopyList(ini.Keys(section), buffer, size);
  return CopyOut(ini.ReadString(section, key, default_value != nullptr ? default_value : ""), buffer, size);
}

UINT GetProfileIntA(LPCSTR section, LPCSTR key, int default_value) {
  char text[64];
  // An empty default makes an absent key read as "", which parses no digits and so gives the
  // default.
  GetProfileStringA(section, key, "", text, sizeof text);
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  // strtol skips leading blanks and stops at the first non-digit, so "12abc" gives 12; a negative
  // number wraps in the cast to UINT.
  if (end == text) return static_cast<UINT>(default_value);
  return static_cast<UINT>(value);
}

BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value) {
  if (section == nullptr) return FALSE;
  // win.ini has one entry per line: a line break would start another one.
  for (LPCSTR text : {section, key, value}) {
    if (text != nullptr && std::strpbrk(text, "\r\n") != nullptr) return FALSE;
  }
  lv::store::WriteScope scope;
  std::shared_ptr<lv::store::Document> document;
  const std::string path = lv::profile::WinIniPath();
  if (scope.Open(path, MakeIni, document) != Access::kOk) return FALSE;
  auto& ini = static_cast<IniDocument&>(*document).ini;
  if (key == nullptr) {
    // Deleting a section or key that does not exist succeeds without marking anything changed.
    if (!ini.SectionExists(section)) return TRUE;
    ini.EraseSection(section);
  } else if (value == nullptr) {
    if (!ini.ValueExists(section, key)) return TRUE;
    ini.DeleteKey(section, key);
  } else {
    if (ini.ValueExists(section, key) && ini.ReadString(section, key, "") == value) return TRUE;
    ini.WriteString(section, key, value);
  }
  scope.Changed(path);
  return scope.Finish() ? TRUE : FALSE;
}
