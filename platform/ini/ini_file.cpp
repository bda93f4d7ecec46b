/*
 * Keeps an ini file as ordered sections, each holding an ordered entry vector plus an index from
 * lower-cased key to position. Sections are found by a linear case-insensitive scan; keys are
 * found through the index. SetText, WriteString and AddEntry keep vector and index in step, and
 * DeleteKey rebuilds the index because erasing shifts positions. Load and Save move the whole text
 * through the store's whole-file read and atomic write.
 */
#include "platform/ini/ini_file.h"

#include <climits>
#include <optional>

#include "platform/ini/ini_text.h"
#include "platform/store/atomic_file.h"
#include "platform/text/integer_text.h"

namespace lv::ini {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    // Only ASCII A to Z are folded, by adding 32; every other byte, including bytes above 127,
    // must match exactly.
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return lower;
}

void IniFile::SetText(std::string_view text) {
  sections_.clear();
  Section* current = nullptr;
  for (std::string_view line : SplitLines(text)) {
    std::string_view trimmed = TrimBlanks(line);
    // Blank lines and lines starting with ';' are skipped.
    if (trimmed.empty() || trimmed.front() == ';') continue;
    // Both brackets are needed; "[ Port1 ]" gives the section "Port1", and a repeated header
    // reuses the existing section, which merges duplicates.
    if (trimmed.front() == '[' && trimmed.back() == ']') {
      current = &SectionFor(TrimBlanks(trimmed.substr(1, trimmed.size() - 2)));
      continue;
    }
    // Entries before the first section header are dropped.
    if (current == nullptr) continue;
    // '=' is searched in the untrimmed line, so "Key = 5" gives key "Key" and value " 5" with its
    // blank kept; a line without '=' becomes a key with an empty value.
    std::size_t equals = line.find('=');
    std::string_view key = TrimBlanks(equals == std::string_view::npos ? line : line.substr(0, equals));
    if (key.empty()) continue;
    std::string_view value = equals == std::string_view::npos ? std::string_view() : line.substr(equals + 1);
    // A key already present keeps its first value; later duplicates are ignored.
    if (FindEntry(*current, key) == nullptr) AddEntry(*current, key, value);
  }
}

std::string IniFile::Text() const {
  std::string text;
  for (const Section& section : sections_) {
    text += "[" + section.name + "]\r\n";
    for (const Entry& entry : section.entries) text += entry.key + "=" + entry.value + "\r\n";
    // Each section, even an empty one, is written with its header and followed by a blank line.
    text += "\r\n";
  }
  return text;
}

bool IniFile::Load() {
  // Cleared first, so a failed read leaves the content empty rather than stale.
  sections_.clear();
  std::string content;
  auto result = lv::store::ReadWholeFile(file_name_, content);
  if (result == lv::store::ReadResult::kMissing) return true;
  if (result != lv::store::ReadResult::kOk) return false;
  SetText(content);
  return true;
}

bool IniFile::Save() const {
  if (file_name_.empty()) return false;
  // 0644 lets the owner read and write and others only read.
  return lv::store::WriteFileAtomically(file_name_, Text(), 0644);
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view default_value) const {
  const Section* found = FindSection(section);
  const Entry* entry = found ? FindEntry(*found, key) : nullptr;
  return std::string(entry ? std::string_view(entry->value) : default_value);
}

std::int64_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int64_t default_value) const {
  const Section* found = FindSection(section);
  const Entry* entry = found ? FindEntry(*found, key) : nullptr;
  if (entry == nullptr) return default_value;
  // The value is trimmed first, so " 12 " reads as 12; a value the parser rejects gives
  // default_value.
  std::optional<std::int64_t> value = lv::text::ReadInteger(TrimBlanks(entry->value), INT64_MIN, INT64_MAX,
                                                          lv::text::IntegerForm::kDecimalOr0xOrDollar);
  return value ? *value : default_value;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool default_value) const {
  // The default is passed on as 1 or 0, and any nonzero result counts as true.
  return ReadInteger(section, key, default_value ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // Creates the section when missing; an existing key matched in any case keeps its position and
  // its original spelling, and only its value changes.
  Section& target = SectionFor(section);
  auto found = target.index.find(LowerAscii(key));
  if (found != target.index.end()) {
    target.entries[found->second].value = std::string(value);
    return;
  }
  AddEntry(target, key, value);
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int64_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

bool IniFile::SectionExists(std::string_view section) const { return FindSection(section) != nullptr; }

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  const Section* found = FindSection(section);
  return found != nullptr && FindEntry(*found, key) != nullptr;
}

std::vector<std::string> IniFile::Sections() const {
  std::vector<std::string> names;
  for (const Section& section : sections_) names.push_back(section.name);
  return names;
}

std::vector<std::string> IniFile::Keys(std::string_view section) const {
  std::vector<std::string> keys;
  if (const Section* found = FindSection(section)) {
    for (const Entry& entry : found->entries) keys.push_back(entry.key);
  }
  return keys;
}

std::vector<std::string> IniFile::SectionValues(std::string_view section) const {
  std::vector<std::string> lines;
  if (const Section* found = FindSection(section)) {
    for (const Entry& entry : found->entries) lines.push_back(entry.key + "=" + entry.value);
  }
  return lines;
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  Section* found = FindSection(section);
  if (found == nullptr) return;
  std::erase_if(found->entries, [&](const Entry& entry) { return EqualsNoCase(entry.key, key); });
  // Erasing shifts the positions of later entries, so the index is rebuilt from scratch.
  Reindex(*found);
}

void IniFile::EraseSection(std::string_view section) {
  std::erase_if(sections_, [&](const Section& s) { return EqualsNoCase(s.name, section); });
}

void IniFile::Clear() { sections_.clear(); }

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
  for (const Section& section : sections_) {
    if (EqualsNoCase(section.name, name)) return &section;
  }
  return nullptr;
}

IniFile::Section* IniFile::FindSection(std::string_view name) {
  // The non-const overload reuses the const scan; casting back is sound because this object is
  // itself non-const.
  return const_cast<Section*>(static_cast<const IniFile*>(this)->FindSection(name));
}

// The returned reference stays valid only until another section is added, since push_back may move
// the vector's elements.
IniFile::Section& IniFile::SectionFor(std::string_view name) {
  if (Section* found = FindSection(name)) return *found;
  Section added;
  added.name = std::string(name);
  sections_.push_back(std::move(added));
  return sections_.back();
}

const IniFile::Entry* IniFile::FindEntry(const Section& section, std::string_view key) {
  auto found = section.index.find(LowerAscii(key));
  return found == section.index.end() ? nullptr : &section.entries[found->second];
}

void IniFile::AddEntry(Section& section, std::string_view key, std::string_view value) {
  // The position is taken before push_back, so it is the new entry's index; emplace keeps an
  // existing mapping, so callers check for the key first.
  section.index.emplace(LowerAscii(key), section.entries.size());
  section.entries.push_back({std::string(key), std::string(value)});
}

void IniFile::Reindex(Section& section) {
  section.index.clear();
  for (std::size_t i = 0; i < section.entries.size(); ++i) {
    section.index.emplace(LowerAscii(section.entries[i].key), i);
  }
}

}  // namespace lv::ini
