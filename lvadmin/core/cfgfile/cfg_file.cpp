/*
 * Implements TCfgFile over an ini file. Writers format each value form as text, and readers turn
 * text back, comparing against the default's own text first. Save writes the whole text at once
 * through an atomic file write.
 */
#include "lvadmin/core/cfgfile/cfg_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "lvadmin/core/cfgfile/cfg_numbers.h"
#include "lvadmin/core/shared/address_text.h"
#include "platform/store/atomic_file.h"

namespace lv::core {

namespace {

std::string UpperHex(std::uint32_t value, const char* format) {
  char text[16];
  // "0x" and eight hex digits plus the terminator fit in the 16 bytes.
  std::snprintf(text, sizeof text, format, static_cast<unsigned>(value));
  return text;
}

}  // namespace

std::string BlankControls(std::string_view text) {
  std::string clean(text);
  for (char& c : clean) {
    // The cast to unsigned char keeps bytes 0x80 and above, which are negative as char, from being
    // blanked.
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return clean;
}

TCfgFile TCfgFile::Empty(std::string file_name) { return TCfgFile(std::move(file_name)); }

TCfgFile TCfgFile::Load(std::string file_name) {
  TCfgFile file(std::move(file_name));
  file.unreadable_ = !file.ini_.Load();
  return file;
}

void TCfgFile::WriteText(std::string_view section, std::string_view key, std::string_view value) {
  ini_.WriteString(section, key, BlankControls(value));
}

void TCfgFile::WriteDecimal(std::string_view section, std::string_view key, std::int64_t value) {
  ini_.WriteString(section, key, std::to_string(value));
}

void TCfgFile::WriteHex(std::string_view section, std::string_view key, std::uint32_t value) {
  ini_.WriteString(section, key, UpperHex(value, "0x%X"));
}

void TCfgFile::WriteIP(std::string_view section, std::string_view key, std::uint32_t address) {
  ini_.WriteString(section, key, IpText(address, true));
}

void TCfgFile::WriteMac(std::string_view section, std::string_view key, const std::uint8_t mac[6]) {
  ini_.WriteString(section, key, MacText(mac));
}

std::optional<std::uint32_t> TCfgFile::ReadHex(std::string_view section, std::string_view key,
                                               std::uint32_t default_value) const {
  // The default is compared as "%X" text without the prefix. With default 0x1A, an absent key
  // returns "1A" and matches. A file value "1A" also matches and gives the default, while "0x1A"
  // goes to ParseHex, which requires the prefix.
  const std::string default_text = UpperHex(default_value, "%X");
  const std::string value = ini_.ReadString(section, key, default_text);
  if (value == default_text) return default_value;
  return cfg::ParseHex(value);
}

std::uint32_t TCfgFile::ReadIP(std::string_view section, std::string_view key,
                               std::uint32_t default_address) const {
  const std::string default_text = IpText(default_address, true);
  const std::string value = ini_.ReadString(section, key, default_text);
  // An absent key returns the default's own text and so gives the default address.
  if (value == default_text) return default_address;
  return IpFromText(value, true);
}

bool TCfgFile::ReadCStr(std::string_view section, std::string_view key, std::size_t n,
                        char* buffer) const {
  // The buffer needs n + 1 bytes; copying at most n keeps the last byte zero, so the text is
  // always terminated. With n = 8, "password12" becomes "password".
  std::memset(buffer, 0, n + 1);
  const std::string value = ini_.ReadString(section, key, "");
  if (value.empty()) return false;
  std::memcpy(buffer, value.data(), value.size() < n ? value.size() : n);
  return true;
}

std::error_code TCfgFile::Save() const {
  if (lv::store::WriteFileAtomically(ini_.FileName(), ini_.Text(), 0600)) return {};
  // errno can still be 0 after a failed write; EIO then stands in so that a failure never returns
  // the empty success code.
  return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

}  // namespace lv::core
