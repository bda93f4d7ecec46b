// Reading a configuration file into a copy of a device record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lvadmin/core/devices/device_record.h"

namespace lv::core {

enum ImportResult : std::int32_t {
  kImportOk = 0,
  // No configuration file: no "CheckCode", or a list item that is no number.
  kImportNotConfigFile = -1,
  // Not for this device: another check code, or an APID or HWID that
  // differs from the record's or does not read.
  kImportOtherModel = -2,
};

// Reads the file into the record copy and appends the group tag of every
// key found (once per key, so tags repeat). A key the file lacks leaves its
// field. On any result but kImportOk neither the copy nor the tags change.
std::int32_t ImportConfig(DeviceSettings& copy, const std::string& file_name,
                          std::vector<std::int32_t>& tags);

}  // namespace lv::core
