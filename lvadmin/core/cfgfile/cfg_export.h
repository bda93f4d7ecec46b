// Writing every configuration setting of one device into a configuration
// file.
#pragma once

#include <string>
#include <system_error>

#include "lvadmin/core/devices/device_record.h"

namespace lv::core {

// Writes the file for the device whose settings are given: the fifteen
// sections in their fixed order. The file replaces any file of that name
// whole, through a temporary file, so a failed write leaves the old file in
// place; it is created with mode 0600 since it holds passwords in plain
// text. An empty code on success, otherwise the reason.
std::error_code ExportConfig(const DeviceSettings& settings, const std::string& file_name);

}  // namespace lv::core
