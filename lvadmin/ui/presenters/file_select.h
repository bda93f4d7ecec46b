// The logic of Taskfirmfile_form, the file selection dialog of the
// configuration, firmware, COM settings and log files: the filter built
// from the file kinds, open or save, the extension rule and the OK rule.
//
// Open mode keeps the chosen path as it is (the file the user picked is the
// file used). Save mode gives the chosen name the extension of its kind,
// and asks before an existing file of that final name is replaced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lvadmin/ui/services/file_chooser.h"
#include "lvadmin/ui/services/message_boxes.h"

namespace lv::ui {

// FileKinds bits.
enum FileKind : std::uint8_t {
  kFileConfig = 1,        // "Cfg File (*.txt)"
  kFileFirmware = 2,      // "Firmware File (*.rom)"
  kFileComSettings = 4,   // "COM Settings (*.ini)"
  kFileLog = 8,           // "Log File (*.txt)"
  kFileSave = 128,        // a save dialog instead of an open dialog
};

// The filter of a kinds set: the entry of each set kind bit in bit order,
// then "All File (*.*)" always.
std::vector<FileFilterEntry> FileFilters(std::uint8_t kinds);
// The same in the class library's text form, "Cfg File (*.txt)|*.txt|...".
std::string FileFilterText(std::uint8_t kinds);
// The title of the dialog for a kinds set: what the file is for and
// whether it is read or written, such as "Select Firmware File" or "Save
// Log File"; "Select File" without a kind bit.
std::string FileSelectTitle(std::uint8_t kinds);
// The path with the extension of its last component replaced by the
// extension of the last set kind bit (".txt", ".rom", ".ini", ".txt"); a
// name without one gets it appended. Unchanged without a kind bit.
std::string WithKindExtension(const std::string& path, std::uint8_t kinds);

class FileSelect {
 public:
  FileSelect(std::uint8_t kinds, FileChooser& chooser, MessageBoxes& boxes);

  std::uint8_t Kinds() const { return kinds_; }
  bool SaveMode() const { return (kinds_ & kFileSave) != 0; }
  // "Browse": the file dialog; a chosen file becomes FileName (in save mode
  // with its kind's extension, once replacing an existing file is agreed).
  // A cancelled browse keeps the name chosen before.
  void Browse();
  // A name the user typed: taken as it is; in save mode it gets its kind's
  // extension, and the question about an existing file, at Accept.
  void SetTypedName(const std::string& name);
  const std::string& FileName() const { return file_name_; }
  // OK is enabled exactly while a file name is set.
  bool OkEnabled() const { return !file_name_.empty(); }
  // OK: true when the name may be used (in save mode a typed name is
  // completed and replacing an existing file agreed first).
  bool Accept();

 private:
  std::uint8_t kinds_;
  FileChooser& chooser_;
  MessageBoxes& boxes_;
  std::string file_name_;
  bool typed_ = false;  // FileName was typed, not chosen in the file dialog
};

}  // namespace lv::ui
