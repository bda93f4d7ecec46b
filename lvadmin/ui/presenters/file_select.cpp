/*
 * Derives filters, titles and extensions from file-kind bits through one table, and FileSelect
 * keeps the current file name through browsing, typing and OK. In save mode a browsed name is
 * completed and checked for replacement at once, while a typed name waits until Accept; typed_
 * tells the two cases apart.
 */
#include "lvadmin/ui/presenters/file_select.h"

#include <filesystem>
#include <system_error>

namespace lv::ui {
namespace {

struct KindEntry {
  std::uint8_t bit;
  const char* name;  // for the dialog's title
  const char* description;
  const char* pattern;
  const char* extension;
};

// Table order is bit order, which fixes the filter order and which kind counts as "last set";
// Config and Log share ".txt".
constexpr KindEntry kKinds[] = {
    {kFileConfig, "Configuration File", "Cfg File (*.txt)", "*.txt", ".txt"},
    {kFileFirmware, "Firmware File", "Firmware File (*.rom)", "*.rom", ".rom"},
    {kFileComSettings, "COM Settings File", "COM Settings (*.ini)", "*.ini", ".ini"},
    {kFileLog, "Log File", "Log File (*.txt)", "*.txt", ".txt"},
};

// The error_code overload means an unreadable path counts as not existing instead of throwing.
bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

}  // namespace

std::vector<FileFilterEntry> FileFilters(std::uint8_t kinds) {
  std::vector<FileFilterEntry> filters;
  for (const KindEntry& kind : kKinds) {
    if ((kinds & kind.bit) != 0) filters.push_back({kind.description, kind.pattern});
  }
  filters.push_back({"All File (*.*)", "*.*"});
  return filters;
}

// Example: kinds 2 gives "Firmware File (*.rom)|*.rom|All File (*.*)|*.*".
std::string FileFilterText(std::uint8_t kinds) {
  std::string text;
  for (const FileFilterEntry& entry : FileFilters(kinds)) {
    if (!text.empty()) text += "|";
    text += entry.description + "|" + entry.pattern;
  }
  return text;
}

// Example: kFileSave | kFileLog gives "Save Log File".
std::string FileSelectTitle(std::uint8_t kinds) {
  const char* name = nullptr;
  for (const KindEntry& kind : kKinds) {
    if ((kinds & kind.bit) != 0) name = kind.name;  // the last set bit, as for the extension
  }
  if (name == nullptr) return "Select File";
  return std::string((kinds & kFileSave) != 0 ? "Save " : "Select ") + name;
}

std::string WithKindExtension(const std::string& path, std::uint8_t kinds) {
  const char* extension = nullptr;
  for (const KindEntry& kind : kKinds) {
    if ((kinds & kind.bit) != 0) extension = kind.extension;  // the last set bit wins
  }
  if (extension == nullptr) return path;
  // Example: "/tmp/a.b/name" has its last dot before the name, so it becomes "/tmp/a.b/name.txt";
  // "/x/.profile" becomes "/x/.profile.txt".
  const std::size_t slash = path.find_last_of('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.find_last_of('.');
  // A dot that starts the name (".profile") is part of the name.
  const bool has_extension = dot != std::string::npos && dot > name_start;
  return (has_extension ? path.substr(0, dot) : path) + extension;
}

FileSelect::FileSelect(std::uint8_t kinds, FileChooser& chooser, MessageBoxes& boxes)
    : kinds_(kinds), chooser_(chooser), boxes_(boxes) {}

void FileSelect::Browse() {
  FileChoice choice;
  choice.save = SaveMode();
  choice.title = FileSelectTitle(kinds_);
  choice.filters = FileFilters(kinds_);
  // In open mode the default suffix is "rom" whatever the kinds are.
  if (!choice.save) choice.default_suffix = "rom";
  const std::optional<std::string> chosen = chooser_.Choose(choice);
  // A cancelled or empty choice keeps the earlier name and its typed_ flag.
  if (!chosen || chosen->empty()) return;
  if (!choice.save) {
    file_name_ = *chosen;
    typed_ = false;
    return;
  }
  const std::string final_name = WithKindExtension(*chosen, kinds_);
  if (Exists(final_name) &&
      boxes_.Show(BoxKind::kWarning, final_name + " already exists.\nDo you want to replace it?",
                  BoxButtons::kYesNo) != BoxAnswer::kYes) {
    return;
  }
  file_name_ = final_name;
  typed_ = false;
}

void FileSelect::SetTypedName(const std::string& name) {
  file_name_ = name;
  typed_ = true;
}

bool FileSelect::Accept() {
  if (file_name_.empty()) return false;
  // Open mode, or a name already completed by Browse, is used as it is.
  if (!SaveMode() || !typed_) return true;
  const std::string final_name = WithKindExtension(file_name_, kinds_);
  if (Exists(final_name) &&
      boxes_.Show(BoxKind::kWarning, final_name + " already exists.\nDo you want to replace it?",
                  BoxButtons::kYesNo) != BoxAnswer::kYes) {
    return false;
  }
  file_name_ = final_name;
  // Clearing typed_ lets a repeated Accept pass without asking again.
  typed_ = false;
  return true;
}

}  // namespace lv::ui
