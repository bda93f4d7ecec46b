// The program's built-in string table: the default (English) text of every
// message number. The message file can replace most of them; a few callers
// read this table directly so that no message file changes their text
// (registry names, section names, configuration-file names, some results).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace lv::core {

struct StringTableEntry {
  int id;
  std::string_view text;
};

// The text of a number; the empty text for a number the table does not hold.
std::string_view BuiltinText(int id);

// Every entry, in ascending number order.
std::span<const StringTableEntry> BuiltinTextTable();

// Numbers of the fixed sections of the message file.
inline constexpr int kSectionProgram = 501;
inline constexpr int kSectionColumnString = 502;
inline constexpr int kSectionColumnWidth = 503;
inline constexpr int kSectionDialogMessage = 504;
inline constexpr int kSectionErrorMessage = 505;
inline constexpr int kSectionTagString = 506;
inline constexpr int kSectionMiscMessage = 507;
inline constexpr int kSectionAction = 508;
inline constexpr int kSectionMenu = 509;
inline constexpr int kSectionLogMessage = 510;

// A column's default width is the text of its number plus this offset.
inline constexpr int kColumnWidthTextOffset = 900;

}  // namespace lv::core
