// The help units in their order: Hh (the control loaded), Hh_funcs (the
// fixed values and the debug log), D6OnHelpFix (the viewer registered).
// The program's main starts them before anything else and ends them, in
// the reverse order, after everything else.
#pragma once

namespace lv::uikit {

void StartHelpUnits(int argc, char** argv);
void EndHelpUnits();

}  // namespace lv::uikit
