// The rows of the operation table, shared by the prologue and the rows.
#pragma once

#include "lvadmin/core/devlist/ds_list.h"
#include "lvadmin/core/jobs/operation_runner.h"

namespace lv::core {

_DS_INFO RecordInfo(const WorkerEnv& env, const DeviceRecord& r);
// Runs the row of job.code (not an internal code); a code without a row
// returns running.
std::int32_t RunRow(const WorkerEnv& env, _CMDOBJ& job, DeviceRecord& r, std::int32_t running);

}  // namespace lv::core
