/*
 * Starts Hh, Hh_funcs and D6OnHelpFix in that order, and ends D6OnHelpFix before Hh, so the viewer
 * is released before the control unloads.
 */
#include "lvadmin/uikit/help/help_units.h"

#include "lvadmin/uikit/help/d6_on_help_fix.h"
#include "lvadmin/uikit/help/hh.h"
#include "lvadmin/uikit/help/hh_funcs.h"

namespace lv::uikit {

void StartHelpUnits(int argc, char** argv) {
  InitHhUnit();
  InitHhFuncs(CurrentStartInfo(argc, argv));
  InitD6OnHelpFix();
}

void EndHelpUnits() {
  FinalizeD6OnHelpFix();
  FinalizeHhUnit();
}

}  // namespace lv::uikit
