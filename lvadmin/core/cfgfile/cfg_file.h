// TCfgFile: the device configuration file, an ini file with the value forms
// of the export and the readers of the import.
//
// Every text written has its control characters (below 0x20) replaced by
// blanks: a CR or LF from a device text would otherwise end the line and
// could start a new key or section. The file holds passwords, so it is
// written with mode 0600, through a temporary file renamed over the target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/ini/ini_file.h"

namespace lv::core {

class TCfgFile {
 public:
  // An empty file object that Save() writes to file_name.
  static TCfgFile Empty(std::string file_name);
  // The file's content; a missing file gives an empty object. Unreadable()
  // tells a file that exists but could not be read.
  static TCfgFile Load(std::string file_name);

  bool Unreadable() const { return unreadable_; }
  const lv::ini::IniFile& Ini() const { return ini_; }

  // --- Value forms --------------------------------------------------
  void WriteText(std::string_view section, std::string_view key, std::string_view value);
  // Signed decimal.
  void WriteDecimal(std::string_view section, std::string_view key, std::int64_t value);
  // "0x%X": upper-case digits, no padding.
  void WriteHex(std::string_view section, std::string_view key, std::uint32_t value);
  // Dotted address; 0 and 255.255.255.255 are written empty.
  void WriteIP(std::string_view section, std::string_view key, std::uint32_t address);
  // "%02X:%02X:%02X:%02X:%02X:%02X".
  void WriteMac(std::string_view section, std::string_view key, const std::uint8_t mac[6]);

  // --- Readers ------------------------------------------------------
  bool Has(std::string_view section, std::string_view key) const {
    return ini_.ValueExists(section, key);
  }
  std::string ReadText(std::string_view section, std::string_view key) const {
    return ini_.ReadString(section, key, "");
  }
  // The default when the value (the default's "%X" text when absent) equals
  // the default's "%X" text; otherwise the value read as "0x" and hex
  // digits. Nothing when it does not read so.
  std::optional<std::uint32_t> ReadHex(std::string_view section, std::string_view key,
                                       std::uint32_t default_value) const;
  // The default when the value equals the default's address text (absent
  // counts as equal); otherwise the dotted value, where 0, an empty and an
  // unparsable text give 255.255.255.255.
  std::uint32_t ReadIP(std::string_view section, std::string_view key,
                       std::uint32_t default_address) const;
  // Zero-fills buffer[0..n], copies at most n characters of the value; true
  // when the value is not empty.
  bool ReadCStr(std::string_view section, std::string_view key, std::size_t n,
                char* buffer) const;

  // Writes the file (mode 0600, atomically). An empty code on success.
  std::error_code Save() const;

 private:
  explicit TCfgFile(std::string file_name) : ini_(std::move(file_name)) {}

  lv::ini::IniFile ini_;
  bool unreadable_ = false;
};

// The text with every character below 0x20 turned into a blank.
std::string BlankControls(std::string_view text);

}  // namespace lv::core
