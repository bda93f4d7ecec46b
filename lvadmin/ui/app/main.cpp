// lvadmin: reads the switches, loads the message file, builds the core
// (job queue, workers, device list) explicitly, creates the forms that live
// as long as the program, runs the main loop and takes everything down in
// order. No static object starts a thread.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "lvadmin/ui/app/qt_program_start.h"
#include "lvadmin/ui/presenters/start_sequence.h"
#include "lvadmin/uikit/help/help_units.h"

int main(int argc, char** argv) {
  // The help units start before the entry point's work and end after it,
  // once the application object and every window are gone.
  lv::uikit::StartHelpUnits(argc, argv);
  int exit_code = 1;
  try {
    lv::ui::QtProgramStart steps(argc, argv);
    exit_code = lv::ui::RunStartSequence(std::vector<std::string>(argv + 1, argv + argc), steps);
  } catch (const std::exception& e) {
    // A failure that reached the top is reported, and not as a success.
    std::fprintf(stderr, "lvadmin: %s\n", e.what());
  }
  lv::uikit::EndHelpUnits();
  return exit_code;
}
