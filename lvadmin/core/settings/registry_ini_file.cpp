/*
 * Maps the ini-style reads and writes onto the Win32 registry API below one key. The key is opened
 * or created once in the constructor and closed in the destructor. Each read opens its section
 * read-only through Query, fetches the value's type and bytes, and interprets them. Each write
 * creates its section if needed and sets the value. Failures never throw: reads fall back to the
 * caller's default, and writes pass their error to Fail, which keeps only the first one.
 */
#include "lvadmin/core/settings/registry_ini_file.h"

#include <climits>
#include <cstring>
#include <optional>

#include "platform/store/transaction.h"
#include "platform/text/integer_text.h"

namespace lv::core {
namespace {

std::string Text(std::string_view view) { return std::string(view); }

// A decimal number, optionally signed, that fits 32 bits and fills the text.
bool ParseDecimal(std::string_view text, std::int32_t& value) {
  std::optional<std::int64_t> read = lv::text::ReadInteger(text, INT32_MIN, INT32_MAX);
  if (!read) return false;
  value = static_cast<std::int32_t>(*read);
  return true;
}

std::string ReasonOf(LONG code) {
  // The store's own error text is appended only when it is non-empty.
  std::string reason = "error " + std::to_string(code);
  std::string store = lv::store::LastError();
  return store.empty() ? reason : reason + " (" + store + ")";
}

}  // namespace

RegistryIniFile::RegistryIniFile(HKEY root, const std::string& key) : name_(key) {
  // KEY_ALL_ACCESS lets the same handle serve both the reads and the subkey creation that writes
  // need.
  LONG code = RegCreateKeyExA(root, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key_, nullptr);
  if (code != ERROR_SUCCESS) {
    // With the handle null, every later read returns its default and every write does nothing, and
    // the open error stays as the object's error.
    key_ = nullptr;
    Fail("cannot open " + key, code);
  }
}

RegistryIniFile::~RegistryIniFile() {
  if (key_ != nullptr) RegCloseKey(key_);
}

void RegistryIniFile::Fail(const std::string& what, LONG code) {
  // Only the first failure is kept, so a chain of writes that fail after it cannot hide the cause.
  if (error_.empty()) error_ = what + ": " + ReasonOf(code);
}

bool RegistryIniFile::Query(std::string_view section, std::string_view ident, DWORD& type,
                            std::vector<std::uint8_t>& data) {
  if (key_ == nullptr) return false;
  HKEY sub = nullptr;
  // Opening the section read-only means a read never creates a section, so an absent section
  // simply gives false.
  if (RegOpenKeyExA(key_, Text(section).c_str(), 0, KEY_READ, &sub) != ERROR_SUCCESS) return false;
  std::string name = Text(ident);
  DWORD size = 0;
  // The first call passes no buffer and only asks for the type and the size; the second call fills
  // a buffer of that size.
  bool found = RegQueryValueExA(sub, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
  if (found) {
    data.assign(size, 0);
    found = RegQueryValueExA(sub, name.c_str(), nullptr, &type, data.data(), &size) ==
            ERROR_SUCCESS;
    // The vector is cut to the size the second call reports; if that call fails, the read gives
    // false.
    data.resize(size);
  }
  RegCloseKey(sub);
  return found;
}

std::int32_t RegistryIniFile::ReadInteger(std::string_view section, std::string_view ident,
                                          std::int32_t default_value) {
  DWORD type = REG_NONE;
  std::vector<std::uint8_t> data;
  if (!Query(section, ident, type, data)) return default_value;
  if (type == REG_DWORD && data.size() == 4) {
    // A REG_DWORD is little-endian. For example, the bytes 2C 01 00 00 give 300, and FF FF FF FF
    // gives -1 after the cast.
    std::uint32_t raw = data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    return static_cast<std::int32_t>(raw);
  }
  std::int32_t parsed = 0;
  if (type == REG_SZ) {
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    // A REG_SZ usually carries its terminating NUL; only that one trailing NUL is dropped before
    // the text is parsed.
    if (!text.empty() && text.back() == '\0') text.remove_suffix(1);
    if (ParseDecimal(text, parsed)) return parsed;
  }
  return default_value;
}

std::string RegistryIniFile::ReadString(std::string_view section, std::string_view ident,
                                        std::string_view default_value) {
  DWORD type = REG_NONE;
  std::vector<std::uint8_t> data;
  if (!Query(section, ident, type, data) || type != REG_SZ) return Text(default_value);
  std::string text(data.begin(), data.end());
  // The text ends at the first NUL, which drops the stored terminator along with anything after an
  // embedded NUL.
  if (std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  return text;
}

std::vector<std::uint8_t> RegistryIniFile::ReadBinary(std::string_view section,
                                                      std::string_view ident) {
  DWORD type = REG_NONE;
  std::vector<std::uint8_t> data;
  // A zero-length binary value comes back empty, the same as an absent one.
  if (!Query(section, ident, type, data) || type != REG_BINARY) return {};
  return data;
}

void RegistryIniFile::Write(std::string_view section, std::string_view ident, DWORD type,
                            const BYTE* data, DWORD size) {
  if (key_ == nullptr) return;
  HKEY sub = nullptr;
  std::string where = name_ + "\\" + Text(section);
  // The section is created, or opened if it exists, on every write, so writes never depend on an
  // earlier read.
  LONG code = RegCreateKeyExA(key_, Text(section).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &sub, nullptr);
  // The subkey is closed before the write's result is checked, so it is closed on both the success
  // and the failure path.
  if (code != ERROR_SUCCESS) return Fail("cannot create " + where, code);
  code = RegSetValueExA(sub, Text(ident).c_str(), 0, type, data, size);
  RegCloseKey(sub);
  if (code != ERROR_SUCCESS) Fail("cannot write " + where + "\\" + Text(ident), code);
}

void RegistryIniFile::WriteInteger(std::string_view section, std::string_view ident,
                                   std::int32_t value) {
  auto raw = static_cast<std::uint32_t>(value);
  // The bytes are laid out little-endian by hand, the layout ReadInteger decodes; for example, -1
  // becomes FF FF FF FF.
  const BYTE bytes[4] = {static_cast<BYTE>(raw), static_cast<BYTE>(raw >> 8),
                         static_cast<BYTE>(raw >> 16), static_cast<BYTE>(raw >> 24)};
  Write(section, ident, REG_DWORD, bytes, 4);
}

void RegistryIniFile::WriteString(std::string_view section, std::string_view ident,
                                  std::string_view value) {
  std::string text = Text(value);
  // The size counts the NUL from c_str, so the stored REG_SZ is terminated.
  Write(section, ident, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
        static_cast<DWORD>(text.size() + 1));
}

void RegistryIniFile::WriteBinary(std::string_view section, std::string_view ident,
                                  const std::vector<std::uint8_t>& bytes) {
  // An empty vector writes a zero-length value, which ReadBinary gives back as empty.
  Write(section, ident, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
}

}  // namespace lv::core
