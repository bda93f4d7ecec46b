// The lists the dialogs and views under test work on: a device list whose
// device jobs are only recorded, and COM mapping lists over the core's
// model table.
#pragma once

#include "lvadmin/commap/core_model_lookup.h"
#include "lvadmin/commap/mapping_lists.h"
#include "lvadmin/core/devlist/ds_list.h"
#include "tests/core/recording_jobs.h"

namespace lv::ui::test {

struct DeviceLists {
  core::RecordingJobs sink;
  core::TDsList list{&sink};
  commap::CoreModelLookup models;
  commap::ComMappingLists com{models};
};

}  // namespace lv::ui::test
