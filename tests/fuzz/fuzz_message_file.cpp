// Fuzz target: the message file ".\lvparam.dll" as the program loads it
// (stored bytes raised by one, then ini text), and every accessor over it:
// the texts of every numbered section and the column widths, whose integer
// reader once negated INT64_MIN for "--9223372036854775808".
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "lvadmin/core/texts/message_texts.h"

namespace {

// A folder of this run for the file, removed when the run ends.
struct RunFolder {
  RunFolder() {
    char pattern[] = "/tmp/lv-fuzz-message-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    path = pattern;
  }
  ~RunFolder() {
    unlink((path + "/lvparam.dll").c_str());
    unlink((path + "/msgfile").c_str());
    rmdir(path.c_str());
  }
  std::string path;
};

const std::string& Folder() {
  static RunFolder folder;
  return folder.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lv::core::MessageTexts texts(Folder());
  std::ofstream(texts.SourcePath(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!texts.LoadTexts({}).may_continue) std::abort();  // the file is there
  for (int id = 0; id <= 1100; ++id) {
    texts.GetColumnWidth(id);
    texts.GetErrorMessageText(id);
    texts.GetLogMessageText(id);
  }
  for (int id = 401; id <= 405; ++id) texts.GetProgramText(id);
  texts.GetActionText("m_cfg_action", "Configure");
  texts.GetMenuText("m_file", "File");
  return 0;
}
