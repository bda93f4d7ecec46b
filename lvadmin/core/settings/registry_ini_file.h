// An ini-file view of one registry key: a section is a subkey (a backslash
// in its name nests deeper) and an ident is a value name inside it.
//
// Reads never create a section and fall back to the caller's default when
// the section or value is absent or of a type the read cannot take. Writes
// create the section. Nothing here throws: the first failing call is kept
// as the object's error, with the reason, for the caller to report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"

namespace lv::core {

class RegistryIniFile {
 public:
  // Opens root\key with full access, creating it when missing.
  RegistryIniFile(HKEY root, const std::string& key);
  ~RegistryIniFile();
  RegistryIniFile(const RegistryIniFile&) = delete;
  RegistryIniFile& operator=(const RegistryIniFile&) = delete;

  bool IsOpen() const { return key_ != nullptr; }
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }

  // A REG_DWORD of 4 bytes, or a REG_SZ holding a decimal number in the
  // 32-bit range; anything else gives the default.
  std::int32_t ReadInteger(std::string_view section, std::string_view ident,
                           std::int32_t default_value);
  // A REG_SZ; anything else gives the default.
  std::string ReadString(std::string_view section, std::string_view ident,
                         std::string_view default_value);
  // A REG_BINARY; empty when absent or of another type.
  std::vector<std::uint8_t> ReadBinary(std::string_view section, std::string_view ident);

  void WriteInteger(std::string_view section, std::string_view ident, std::int32_t value);
  void WriteString(std::string_view section, std::string_view ident, std::string_view value);
  void WriteBinary(std::string_view section, std::string_view ident,
                   const std::vector<std::uint8_t>& bytes);

 private:
  // Reads one value's type and bytes; false when the section or value is
  // absent or unreadable.
  bool Query(std::string_view section, std::string_view ident, DWORD& type,
             std::vector<std::uint8_t>& data);
  void Write(std::string_view section, std::string_view ident, DWORD type, const BYTE* data,
             DWORD size);
  void Fail(const std::string& what, LONG code);

  HKEY key_ = nullptr;
  std::string name_;
  std::string error_;
};

}  // namespace lv::core
