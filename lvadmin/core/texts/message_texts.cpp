/*
 * Holds the program's texts in an in-memory ini loaded from the encoded message file. Numbered
 * lookups go through NumberedText, whose section name is itself a built-in text, and fall back to
 * the built-in text of the same id. Each Write function copies the current value, from the file or
 * built in, back into the ini, and WriteNumberedTemplate writes the fixed id ranges that make up a
 * full file. Lookups return built-in texts until LoadTexts has filled the ini. SaveTexts encodes
 * the ini text and replaces the file in one atomic write.
 */
#include "lvadmin/core/texts/message_texts.h"

#include <cerrno>
#include <climits>
#include <optional>
#include <cstdio>
#include <cstring>

#include "lvadmin/core/texts/message_codec.h"
#include "lvadmin/core/texts/string_table.h"
#include "platform/ini/ini_text.h"
#include "platform/os/program_files.h"
#include "platform/store/atomic_file.h"
#include "platform/text/integer_text.h"

namespace lv::core {
namespace {

constexpr std::string_view kSourceName = "lvparam.dll";
constexpr std::string_view kMemoryIniName = "msgfile";

// A numbered key is the plain decimal id: 602 gives "602".
std::string Key(int id) { return std::to_string(id); }

// Decimal or 0x/0X hexadecimal, one optional sign, within 32 bits; blanks
// around the number are allowed.
bool ParseInt32(std::string_view text, std::int32_t& value) {
  // The int32 bounds passed here keep the cast below exact.
  std::optional<std::int64_t> read =
      lv::text::ReadInteger(lv::ini::TrimBlanks(text), INT32_MIN, INT32_MAX, lv::text::IntegerForm::kDecimalOr0x);
  if (!read) return false;
  value = static_cast<std::int32_t>(*read);
  return true;
}

}  // namespace

std::int32_t DefaultColumnWidth(int id) {
  std::int32_t width = 100;
  // The built-in width text of column id sits kColumnWidthTextOffset past the id; text that does
  // not parse gives 100.
  if (!ParseInt32(BuiltinText(id + kColumnWidthTextOffset), width)) return 100;
  return width;
}

MessageTexts::MessageTexts(std::string folder) : folder_(std::move(folder)) {
  // The path names the ini only; texts enter the ini through SetText in LoadTexts.
  ini_.SetFileName(MemoryIniPath());
}

std::string MessageTexts::SourcePath() const {
  // With an empty folder the file is read from the program's own file location, while SavePath
  // writes to the current directory.
  if (folder_.empty()) return lv::os::ProgramFile(kSourceName);
  return folder_ + "/" + std::string(kSourceName);
}

std::string MessageTexts::SavePath() const {
  return (folder_.empty() ? std::string(".") : folder_) + "/" + std::string(kSourceName);
}

std::string MessageTexts::MemoryIniPath() const {
  return (folder_.empty() ? std::string(".") : folder_) + "/" + std::string(kMemoryIniName);
}

LoadTextsOutcome MessageTexts::LoadTexts(const TextsStartSwitches& switches) {
  // A stale file of the ini's name must never feed texts in.
  std::remove(MemoryIniPath().c_str());
  // Clearing drops the texts of any earlier load, so a failed load leaves lookups with the
  // built-in texts only.
  ini_.Clear();
  ini_.SetFileName(MemoryIniPath());

  std::string stored;
  lv::store::ReadResult read = lv::store::ReadWholeFile(SourcePath(), stored);
  if (read == lv::store::ReadResult::kOk) {
    ini_.SetText(DecodeMessageFile(stored));
    return {};
  }
  // A missing file is accepted only with the template switch or the built-in-only switch. Any
  // other failure returns built-in text 230 followed by the path.
  if (read == lv::store::ReadResult::kMissing &&
      (switches.write_template || switches.builtin_only)) {
    return {};
  }
  return {false, std::string(BuiltinText(230)) + SourcePath()};
}

bool MessageTexts::SaveTexts(std::string* error_text) const {
  if (lv::store::WriteFileAtomically(SavePath(), EncodeMessageFile(ini_.Text()), 0644)) {
    return true;
  }
  // The reason is built from errno as left by the failed write.
  if (error_text != nullptr) {
    *error_text = std::string(BuiltinText(232)) + " " + SavePath() + ": " + std::strerror(errno);
  }
  return false;
}

void MessageTexts::FreeTexts() { ini_.Clear(); }

std::string MessageTexts::ReadSectionText(std::string_view section, std::string_view key,
                                          std::string_view default_text) const {
  // If the key exists, its stored value wins even when empty. A missing key returns the default as
  // given, without unescaping.
  if (!ini_.ValueExists(section, key)) return std::string(default_text);
  return UnescapeLineBreaks(ini_.ReadString(section, key, default_text));
}

std::string MessageTexts::NumberedText(int section_id, int id) const {
  // Example: GetProgramText(401) reads key "401" in the section named by built-in text
  // kSectionProgram and defaults to built-in text 401.
  return ReadSectionText(BuiltinText(section_id), Key(id), BuiltinText(id));
}

std::string MessageTexts::GetProgramText(int id) const { return NumberedText(kSectionProgram, id); }
std::string MessageTexts::GetColumnStringText(int id) const {
  return NumberedText(kSectionColumnString, id);
}
std::string MessageTexts::GetDialogMessageText(int id) const {
  return NumberedText(kSectionDialogMessage, id);
}
std::string MessageTexts::GetErrorMessageText(int id) const {
  return NumberedText(kSectionErrorMessage, id);
}
std::string MessageTexts::GetTagStringText(int id) const {
  return NumberedText(kSectionTagString, id);
}
std::string MessageTexts::GetMiscMessageText(int id) const {
  return NumberedText(kSectionMiscMessage, id);
}
std::string MessageTexts::GetLogMessageText(int id) const {
  return NumberedText(kSectionLogMessage, id);
}

std::int32_t MessageTexts::GetColumnWidth(int id) const {
  std::int32_t width = DefaultColumnWidth(id);
  std::string_view section = BuiltinText(kSectionColumnWidth);
  if (!ini_.ValueExists(section, Key(id))) return width;
  std::int32_t stored = 0;
  // A stored width that does not parse, such as "wide", falls back to the built-in default instead
  // of 0.
  return ParseInt32(ini_.ReadString(section, Key(id), ""), stored) ? stored : width;
}

bool MessageTexts::HasColumnWidth(int id) const {
  std::string_view section = BuiltinText(kSectionColumnWidth);
  std::int32_t stored = 0;
  return ini_.ValueExists(section, Key(id)) && ParseInt32(ini_.ReadString(section, Key(id), ""), stored);
}

std::string MessageTexts::GetActionText(std::string_view key, std::string_view default_text) const {
  return ReadSectionText(BuiltinText(kSectionAction), key, default_text);
}
std::string MessageTexts::GetMenuText(std::string_view key, std::string_view default_text) const {
  return ReadSectionText(BuiltinText(kSectionMenu), key, default_text);
}

bool MessageTexts::HasTextSection(std::string_view section) const {
  // A section counts as present only when it holds at least one key.
  return !ini_.Keys(section).empty();
}

void MessageTexts::WriteSectionText(std::string_view section, std::string_view key,
                                    std::string_view value) {
  ini_.WriteString(section, key, EscapeLineBreaks(value));
}

void MessageTexts::WriteNumbered(int section_id, int id, std::string_view text) {
  WriteSectionText(BuiltinText(section_id), Key(id), text);
}

// Each Write copies what its getter returns, so a loaded file's texts are kept and built-in texts
// fill only absent keys.
void MessageTexts::WriteProgramText(int id) { WriteNumbered(kSectionProgram, id, GetProgramText(id)); }
void MessageTexts::WriteColumnStringText(int id) {
  WriteNumbered(kSectionColumnString, id, GetColumnStringText(id));
}
void MessageTexts::WriteDialogMessageText(int id) {
  WriteNumbered(kSectionDialogMessage, id, GetDialogMessageText(id));
}
void MessageTexts::WriteErrorMessageText(int id) {
  WriteNumbered(kSectionErrorMessage, id, GetErrorMessageText(id));
}
void MessageTexts::WriteTagStringText(int id) {
  WriteNumbered(kSectionTagString, id, GetTagStringText(id));
}
void MessageTexts::WriteMiscMessageText(int id) {
  WriteNumbered(kSectionMiscMessage, id, GetMiscMessageText(id));
}
void MessageTexts::WriteLogMessageText(int id) {
  WriteNumbered(kSectionLogMessage, id, GetLogMessageText(id));
}
void MessageTexts::WriteColumnWidth(int id) {
  // Widths are written from the built-in defaults, not from widths read from the file.
  WriteNumbered(kSectionColumnWidth, id, std::to_string(DefaultColumnWidth(id)));
}
void MessageTexts::WriteActionText(std::string_view key, std::string_view value) {
  WriteSectionText(BuiltinText(kSectionAction), key, value);
}
void MessageTexts::WriteMenuText(std::string_view key, std::string_view value) {
  WriteSectionText(BuiltinText(kSectionMenu), key, value);
}

void MessageTexts::WriteNumberedTemplate() {
  // These ranges decide which ids appear in a template and in the built-in file; no other id is
  // written.
  for (int id = 401; id <= 405; ++id) WriteProgramText(id);
  for (int id = 10; id <= 42; ++id) WriteColumnStringText(id);
  for (int id = 10; id <= 42; ++id) WriteColumnWidth(id);
  for (int id = 601; id <= 603; ++id) WriteDialogMessageText(id);
  for (int id = 200; id <= 232; ++id) WriteErrorMessageText(id);
  for (int id = 51; id <= 90; ++id) WriteTagStringText(id);
  for (int id = 101; id <= 116; ++id) WriteMiscMessageText(id);
  for (int id = 1001; id <= 1018; ++id) WriteLogMessageText(id);
  WriteLogMessageText(1023);
  WriteLogMessageText(1024);
}

std::string BuiltinMessageFile() {
  // LoadTexts is never called, so the ini starts empty and every value written comes from the
  // built-in texts.
  MessageTexts texts("/nonexistent");  // never read: it starts empty
  texts.WriteNumberedTemplate();
  return EncodeMessageFile(texts.Ini().Text());
}

MessageTexts& ProcessTexts() {
  // Never destroyed: the logs build texts from it on the device workers,
  // and a worker that missed its bound at program end may still do so.
  static MessageTexts* texts = new MessageTexts;
  // The static pointer is initialised once, on the first call, even when several threads call at
  // the same time.
  return *texts;
}

}  // namespace lv::core
