// An ini file kept in memory.
//
// Serves the message file, the device configuration file, the COM settings
// file and win.ini. Section and key lookups ignore case; values are kept
// exactly as written (a leading blank survives). Text is read with CR LF,
// LF or CR line ends and written with CR LF. Sections and keys keep their
// first-write order and a rewritten key keeps its place. Duplicate sections
// are merged; of duplicate keys the first wins. Lookups never change the
// object, so any number of threads may read at once; writes need the
// caller's exclusion.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lv::ini {

class IniFile {
 public:
  IniFile() = default;
  explicit IniFile(std::string file_name) : file_name_(std::move(file_name)) {}

  // The file the object loads from and saves to; may be empty for a purely
  // in-memory file.
  const std::string& FileName() const { return file_name_; }
  void SetFileName(std::string file_name) { file_name_ = std::move(file_name); }

  // Replaces the content with the parsed text.
  void SetText(std::string_view text);
  // The content as CR LF text.
  std::string Text() const;

  // Loads FileName(). A missing file gives an empty ini and true; a file that
  // cannot be read gives false and leaves the content empty.
  bool Load();
  // Writes FileName() atomically (temporary file, fsync, rename). False when
  // it fails; the previous file is then untouched.
  bool Save() const;

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view default_value) const;
  // Decimal or 0x-prefixed hexadecimal; anything else gives the default.
  std::int64_t ReadInteger(std::string_view section, std::string_view key,
                           std::int64_t default_value) const;
  bool ReadBool(std::string_view section, std::string_view key, bool default_value) const;

  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, std::int64_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  std::vector<std::string> Sections() const;
  // The keys of a section in order (empty when there is none).
  std::vector<std::string> Keys(std::string_view section) const;
  // "key=value" lines of a section in order.
  std::vector<std::string> SectionValues(std::string_view section) const;

  void DeleteKey(std::string_view section, std::string_view key);
  void EraseSection(std::string_view section);
  void Clear();

 private:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
    // Lower-cased key -> position in entries, so large sections stay fast.
    std::unordered_map<std::string, std::size_t> index;
  };

  const Section* FindSection(std::string_view name) const;
  Section* FindSection(std::string_view name);
  Section& SectionFor(std::string_view name);
  static const Entry* FindEntry(const Section& section, std::string_view key);
  static void AddEntry(Section& section, std::string_view key, std::string_view value);
  static void Reindex(Section& section);

  std::string file_name_;
  std::vector<Section> sections_;
};

// Case-insensitive ASCII comparison used for section and key names.
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string LowerAscii(std::string_view text);

}  // namespace lv::ini
