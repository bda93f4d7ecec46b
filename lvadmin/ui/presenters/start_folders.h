// The store and run folders at the start. lvadmin reads and saves its
// settings and COM mappings only in folders private to the user (see
// platform/os/store_paths.h). When either folder is refused, one error box
// names each refused folder and why, standard error has a line for each,
// and the program goes on without them.
#pragma once

#include "lvadmin/ui/services/message_boxes.h"

namespace lv::ui {

// The folders of the environment (LV_ROOT, LV_RUNDIR), checked without
// changing anything; a missing folder is not refused. No box when neither
// is refused.
void TellRefusedFolders(MessageBoxes& boxes);

}  // namespace lv::ui
