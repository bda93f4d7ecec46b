// The switches of the administrator's command line.
//
// Arguments are compared exactly and case-sensitively; unknown ones are
// ignored. "/remove" ends the reading: switches after it are not taken.
#pragma once

#include <string>
#include <vector>

namespace lv::ui {

struct StartSwitches {
  bool debug = false;        // "/d": upgrade kernel/web items, worker failure entries
  bool dump_texts = false;   // "/o": write the text template at exit
  bool builtin_texts = false;  // "/e": run on the built-in texts without a message file
  bool remove_mappings = false;  // "/remove": remove every COM mapping and end
  // Test-only: "--lv-search-on-start" starts a broadcast search once the
  // main window is shown (used by the screenshot run, never by users).
  bool search_on_start = false;
  // Test-only: "--lv-shot=PATH" saves a picture of the main window to PATH
  // after the start-up search and ends the program.
  std::string shot_path;
  // Test-only: "--lv-shot-dir=DIR" pictures every window of the program
  // into DIR after the start-up search (the screenshot tour of ./lv shot)
  // and ends the program.
  std::string shot_dir;
  // Test-only: "--lv-print-title" prints the main window's title on
  // standard output once the window is shown (tests of the built program).
  bool print_title = false;
};

// args: the arguments after the program name.
StartSwitches ParseStartSwitches(const std::vector<std::string>& args);

}  // namespace lv::ui
