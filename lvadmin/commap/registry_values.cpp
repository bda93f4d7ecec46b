/*
 * Wraps the registry calls that the store code uses. RegHandle owns one open key and closes it on
 * destruction or move-assignment, and a failed open or create gives an empty handle that tests
 * false. The Query functions return nullopt when a value is missing or has another type. RegWriter
 * turns each failed write or delete into a message and keeps only the first, so a long run of
 * writes can be checked once at the end.
 */
#include "lvadmin/commap/registry_values.h"

namespace lv::commap {

RegHandle& RegHandle::operator=(RegHandle&& other) noexcept {
  // Guards against self-move, which would otherwise close the key and then keep its stale handle.
  if (this != &other) {
    Close();
    key_ = other.key_;
    other.key_ = nullptr;
  }
  return *this;
}

RegHandle RegHandle::Open(HKEY parent, const std::string& path, REGSAM access) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(parent, path.c_str(), 0, access, &key) != ERROR_SUCCESS) return {};
  return RegHandle(key);
}

RegHandle RegHandle::Create(HKEY parent, const std::string& path) {
  HKEY key = nullptr;
  // Opens the key when it exists and creates it otherwise, in both cases with full access
  // requested.
  if (RegCreateKeyExA(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return {};
  }
  return RegHandle(key);
}

void RegHandle::Close() {
  if (key_) RegCloseKey(key_);
  key_ = nullptr;
}

namespace {

std::optional<std::vector<BYTE>> QueryTyped(HKEY key, const char* name, DWORD wanted) {
  DWORD type = 0;
  DWORD size = 0;
  // The first call asks only for the type and size, so a wrong type stops here before any data is
  // read.
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != wanted) {
    return std::nullopt;
  }
  std::vector<BYTE> data(size);
  if (RegQueryValueExA(key, name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) return std::nullopt;
  // The second call stores the byte count it actually wrote, which may be less than the size first
  // reported.
  data.resize(size);
  return data;
}

}  // namespace

std::optional<DWORD> QueryDword(HKEY key, const char* name) {
  auto data = QueryTyped(key, name, REG_DWORD);
  // The value is assembled byte by byte, lowest byte first: the bytes 01 02 00 00 give 0x201.
  if (!data || data->size() != 4) return std::nullopt;
  return static_cast<DWORD>((*data)[0]) | static_cast<DWORD>((*data)[1]) << 8 |
         static_cast<DWORD>((*data)[2]) << 16 | static_cast<DWORD>((*data)[3]) << 24;
}

std::optional<std::vector<BYTE>> QueryBinary(HKEY key, const char* name) { return QueryTyped(key, name, REG_BINARY); }

std::optional<std::string> QueryString(HKEY key, const char* name) {
  auto data = QueryTyped(key, name, REG_SZ);
  if (!data) return std::nullopt;
  std::string text(data->begin(), data->end());
  // Stored strings carry their terminating NUL, so cutting at the first NUL drops it and anything
  // after it.
  if (auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  return text;
}

// Also returns false when the key exists but cannot be opened for reading.
bool KeyExists(HKEY parent, const std::string& path) { return static_cast<bool>(RegHandle::Open(parent, path)); }

void RegWriter::Note(LONG status, const std::string& what) {
  if (status != ERROR_SUCCESS) Fail(what + " (error " + std::to_string(status) + ")");
}

void RegWriter::Fail(const std::string& what) {
  // Only the first failure is kept, and later ones are dropped.
  if (error_.empty()) error_ = what;
}

void RegWriter::Dword(HKEY key, const char* name, DWORD value) {
  BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                   static_cast<BYTE>(value >> 24)};
  Note(RegSetValueExA(key, name, 0, REG_DWORD, bytes, 4), std::string("writing ") + name);
}

void RegWriter::Binary(HKEY key, const char* name, const std::vector<BYTE>& data) {
  Note(RegSetValueExA(key, name, 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size())),
       std::string("writing ") + name);
}

void RegWriter::String(HKEY key, const char* name, const std::string& value) {
  // The size counts the terminating NUL, which QueryString cuts off again on reading.
  Note(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                      static_cast<DWORD>(value.size() + 1)),
       std::string("writing ") + name);
}

void RegWriter::DeleteTree(HKEY parent, const std::string& path) {
  LONG status = RegDeleteTreeA(parent, path.c_str());
  // A missing tree counts as success, and any other error is noted.
  if (status != ERROR_FILE_NOT_FOUND) Note(status, "deleting " + path);
}

void RegWriter::DeleteValue(HKEY key, const char* name) {
  LONG status = RegDeleteValueA(key, name);
  if (status != ERROR_FILE_NOT_FOUND) Note(status, std::string("deleting ") + name);
}

RegHandle RegWriter::Create(HKEY parent, const std::string& path) {
  RegHandle key = RegHandle::Create(parent, path);
  if (!key) Fail("creating " + path);
  return key;
}

}  // namespace lv::commap
