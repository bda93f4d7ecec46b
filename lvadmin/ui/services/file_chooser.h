// The system's file dialog, as the file selection dialog asks it for a file
// to open or to save. The program shows the toolkit's dialog; tests answer
// with a path of their own.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lv::ui {

// One entry of a dialog's filter: "Cfg File (*.txt)" and "*.txt".
struct FileFilterEntry {
  std::string description;
  std::string pattern;
  bool operator==(const FileFilterEntry&) const = default;
};

struct FileChoice {
  bool save = false;
  // The dialog's title: what the file is for.
  std::string title;
  std::vector<FileFilterEntry> filters;
  // Added to a name typed without an extension (open mode only).
  std::string default_suffix;
};

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // The chosen path; nothing when the user cancelled. The chooser never
  // asks about replacing a file: the caller asks about its final name.
  virtual std::optional<std::string> Choose(const FileChoice& choice) = 0;
};

}  // namespace lv::ui
