/*
 * Checks the store folder, then the run folder, and for each refused one builds a line that goes
 * to standard error as it is. The same line, capitalised and ended with a full stop, goes into one
 * shared error box. Folders that are not refused add nothing, and no box appears when none is.
 */
#include "lvadmin/ui/presenters/start_folders.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/os/store_paths.h"

namespace lv::ui {

void TellRefusedFolders(MessageBoxes& boxes) {
  std::string text;
  const std::pair<const char*, std::string> folders[] = {{"store", lv::os::StoreRoot()}, {"run", lv::os::RunDir()}};
  for (const auto& [what, path] : folders) {
    std::string why;
    if (lv::os::CheckPrivateDir(path, &why) != lv::os::FolderState::kRefused) continue;
    std::string line = lv::os::RefusedFolderText(what, path, why);
    std::fprintf(stderr, "lvadmin: %s\n", line.c_str());
    line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
    text += line + ".\n";
  }
  if (text.empty()) return;
  boxes.Tell(BoxKind::kError, text + "Settings and COM mappings are neither read nor saved there.");
}

}  // namespace lv::ui
