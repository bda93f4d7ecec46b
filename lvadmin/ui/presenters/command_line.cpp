/*
 * Builds StartSwitches from the argument list by exact string match, one argument at a time;
 * unknown arguments are skipped.
 */
#include "lvadmin/ui/presenters/command_line.h"

namespace lv::ui {

StartSwitches ParseStartSwitches(const std::vector<std::string>& args) {
  StartSwitches s;
  for (const std::string& arg : args) {
    if (arg == "/d") {
      s.debug = true;
    } else if (arg == "/o") {
      s.dump_texts = true;
    } else if (arg == "/e") {
      s.builtin_texts = true;
    } else if (arg == "/remove") {
      s.remove_mappings = true;
      // Ends the loop, so arguments after /remove set nothing.
      break;
    } else if (arg == "--lv-search-on-start") {
      s.search_on_start = true;
    } else if (arg == "--lv-print-title") {
      s.print_title = true;
    } else if (arg.rfind("--lv-shot=", 0) == 0) {
      // 10 is the length of "--lv-shot=", so the rest of the argument is the path.
      // "--lv-shot-dir=" never matches here because its tenth character is '-'.
      s.shot_path = arg.substr(10);
    } else if (arg.rfind("--lv-shot-dir=", 0) == 0) {
      s.shot_dir = arg.substr(14);
    }
  }
  return s;
}

}  // namespace lv::ui
