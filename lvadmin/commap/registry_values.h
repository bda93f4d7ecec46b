// Small helpers over the registry calls for the store writers and readers:
// an owned key handle, typed value reads and writes that remember the
// first failure.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/registry/registry.h"

namespace lv::commap {

class RegHandle {
 public:
  RegHandle() = default;
  explicit RegHandle(HKEY key) : key_(key) {}
  ~RegHandle() { Close(); }
  RegHandle(RegHandle&& other) noexcept : key_(other.key_) { other.key_ = nullptr; }
  RegHandle& operator=(RegHandle&& other) noexcept;
  RegHandle(const RegHandle&) = delete;
  RegHandle& operator=(const RegHandle&) = delete;

  static RegHandle Open(HKEY parent, const std::string& path, REGSAM access = KEY_READ);
  static RegHandle Create(HKEY parent, const std::string& path);

  HKEY get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }
  void Close();

 private:
  HKEY key_ = nullptr;
};

std::optional<DWORD> QueryDword(HKEY key, const char* name);
std::optional<std::vector<BYTE>> QueryBinary(HKEY key, const char* name);
std::optional<std::string> QueryString(HKEY key, const char* name);
bool KeyExists(HKEY parent, const std::string& path);

// Collects writes and remembers the first that failed.
class RegWriter {
 public:
  void Dword(HKEY key, const char* name, DWORD value);
  void Binary(HKEY key, const char* name, const std::vector<BYTE>& data);
  void String(HKEY key, const char* name, const std::string& value);
  void DeleteTree(HKEY parent, const std::string& path);  // absent is fine
  void DeleteValue(HKEY key, const char* name);           // absent is fine
  RegHandle Create(HKEY parent, const std::string& path);
  void Fail(const std::string& what);
  void Check(bool ok, const std::string& what) {
    if (!ok) Fail(what);
  }

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  void Note(LONG status, const std::string& what);

  std::string error_;
};

}  // namespace lv::commap
