// The message file: texts by section and number, with the built-in string
// table as default.
//
// At start the message source file "./lvparam.dll" (ini text with every
// byte raised by one) is decoded into an in-memory ini named "./msgfile";
// the source file is looked for in the current folder and, when it is not
// there, beside the program's executable (where the build puts the
// built-in texts in that form);
// a stale file of that name is deleted first and that name is never
// written. The ini is only read while the program runs (by the GUI thread
// and the device workers, without a lock); it is written only before the
// workers exist and, with "/o", after they have stopped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ini/ini_file.h"

namespace lv::core {

struct TextsStartSwitches {
  bool write_template = false;  // "/o"
  bool builtin_only = false;    // "/e"
};

struct LoadTextsOutcome {
  // False: the program must show error_text in an error box with one OK
  // button and end with exit code 1.
  bool may_continue = true;
  std::string error_text;
};

class MessageTexts {
 public:
  // folder: where both files are. Empty (the program's way): the source
  // file is lv::os::ProgramFile("lvparam.dll") and the in-memory ini is
  // named in the current folder.
  explicit MessageTexts(std::string folder = {});

  // The message source file LoadTexts reads: <folder>/lvparam.dll, or
  // "./lvparam.dll" when found in the current folder or found nowhere, else
  // the one beside the executable.
  std::string SourcePath() const;
  // The file SaveTexts writes: <folder>/lvparam.dll, "./lvparam.dll" (the
  // program's own folder is never written).
  std::string SavePath() const;
  std::string MemoryIniPath() const;  // <folder>/msgfile, "./msgfile"

  LoadTextsOutcome LoadTexts(const TextsStartSwitches& switches);
  // Writes the ini, encoded, to SavePath() (atomically). False with
  // error_text set when the file cannot be written.
  bool SaveTexts(std::string* error_text = nullptr) const;
  // Forgets every replaced text; the built-in texts remain.
  void FreeTexts();

  std::string GetProgramText(int id) const;
  std::string GetColumnStringText(int id) const;
  std::string GetDialogMessageText(int id) const;
  std::string GetErrorMessageText(int id) const;
  std::string GetTagStringText(int id) const;
  std::string GetMiscMessageText(int id) const;
  std::string GetLogMessageText(int id) const;
  std::int32_t GetColumnWidth(int id) const;
  std::string GetActionText(std::string_view key, std::string_view default_text) const;
  std::string GetMenuText(std::string_view key, std::string_view default_text) const;
  std::string ReadSectionText(std::string_view section, std::string_view key,
                              std::string_view default_text) const;
  bool HasTextSection(std::string_view section) const;

  // The template writers: each writes the text that its getter gives now.
  void WriteProgramText(int id);
  void WriteColumnStringText(int id);
  void WriteDialogMessageText(int id);
  void WriteErrorMessageText(int id);
  void WriteTagStringText(int id);
  void WriteMiscMessageText(int id);
  void WriteLogMessageText(int id);
  // Writes the built-in default width, not the message file's.
  void WriteColumnWidth(int id);
  void WriteActionText(std::string_view key, std::string_view value);
  void WriteMenuText(std::string_view key, std::string_view value);
  void WriteSectionText(std::string_view section, std::string_view key, std::string_view value);

  // Writes every numbered key of the "/o" template.
  void WriteNumberedTemplate();

  const lv::ini::IniFile& Ini() const { return ini_; }

 private:
  std::string NumberedText(int section_id, int id) const;
  void WriteNumbered(int section_id, int id, std::string_view text);

  std::string folder_;
  lv::ini::IniFile ini_;
};

// The default width of a column: the built-in text of id + 900 as an
// integer, 100 when that is not an integer.
std::int32_t DefaultColumnWidth(int id);

// The one message file of the process.
MessageTexts& ProcessTexts();

// The built-in texts as a message source file, in its stored form (bytes
// raised by one): every numbered key of the "/o" template with its built-in
// text. The build writes it beside the program as lvparam.dll.
std::string BuiltinMessageFile();

}  // namespace lv::core
