/*
 * Finds the running executable's folder through /proc/self/exe and builds paths to named files in
 * the current folder or beside the executable; any filesystem error counts as absence.
 */
#include "platform/os/program_files.h"

#include <filesystem>
#include <system_error>

namespace lv::os {
namespace {

bool IsFile(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::string ProgramFolder() {
  std::error_code ec;
  // On error the folder is empty: ProgramFileFolder then answers "." and ProgramOwnFile an empty
  // name.
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return self.parent_path().string();
}

std::string ProgramFileFolder(std::string_view name) {
  // The current folder wins when it holds the file.
  if (IsFile(std::filesystem::path(".") / name)) return ".";
  std::string own = ProgramFolder();
  if (!own.empty() && IsFile(std::filesystem::path(own) / name)) return own;
  return ".";
}

std::string ProgramOwnFile(std::string_view name) {
  const std::string own = ProgramFolder();
  if (own.empty()) return {};
  return own + "/" + std::string(name);
}

std::string ProgramFile(std::string_view name) {
  return ProgramFileFolder(name) + "/" + std::string(name);
}

}  // namespace lv::os
