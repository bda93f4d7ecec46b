// What the windows say of devices that restart after a write: the job-list
// window while it waits for them, the search window of known devices that
// did not answer.
#pragma once

#include <string>
#include <vector>

#include "lvapi/lvapi.h"

namespace lv::ui {

// "LV-7210S (127.0.1.3)": model name and reach address.
std::string DeviceLabel(const _DS_INFO& info);

// The job-list window's line while devices restart ("LV-7210S (127.0.1.3)
// is restarting: waiting for it to answer."); empty for no device.
std::string RestartWaitText(const std::vector<std::string>& labels);

}  // namespace lv::ui
