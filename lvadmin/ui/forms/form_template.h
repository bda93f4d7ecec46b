// The "/o" text template: a second instance of each form this program has,
// in the template's form order, writes its caption and captioned
// components into the message file; then the numbered texts, the actions
// and the menus. Runs after the main loop, when no worker exists.
#pragma once

#include "lvadmin/ui/app/program_core.h"

namespace lv::ui {

void DumpFormTexts(ProgramCore& core);

}  // namespace lv::ui
