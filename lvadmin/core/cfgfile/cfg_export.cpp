/*
 * Builds the configuration file for one device. It writes a check-code guard and the device
 * identity first, then the table-driven scalar keys and the list sections in a fixed order, and
 * finally saves the file. Each ScalarKey names its section, field and form, and ExportKeys formats
 * the field's bytes by that form.
 */
#include "lvadmin/core/cfgfile/cfg_export.h"

#include "lvadmin/core/cfgfile/cfg_file.h"
#include "lvadmin/core/cfgfile/cfg_names.h"
#include "lvadmin/core/cfgfile/list_sections.h"
#include "lvadmin/core/cfgfile/scalar_keys.h"
#include "lvadmin/core/devices/device_layouts.h"

namespace lv::core {

namespace {

using namespace cfg;

void ExportGuardAndIdentity(TCfgFile& file, const DeviceSettings& s) {
  file.WriteText(Name(kSecConfigFile), Name(kKeyCheckCode), Name(kCheckCodeValue));
  const std::string_view section = Name(kSecBasicInfo);
  file.WriteHex(section, Name(kKeyApid), s.info.dev_id);
  file.WriteHex(section, Name(kKeyHwid), s.info.dev_type);
  file.WriteDecimal(section, Name(kKeySerialNo), static_cast<std::int32_t>(KernelValue(s, 2)));
  file.WriteMac(section, Name(kKeyMac), s.info.mac);
  file.WriteHex(section, Name(kKeyFirmware), KernelValue(s, 0));
}

// A number field written as the signed 32-bit decimal widened from its
// width: 8- and 16-bit fields are unsigned, 32-bit ones come out signed.
std::int64_t WidenedDecimal(std::uint32_t value, std::size_t width) {
  // A 4-byte 0xFFFFFFFF is written as -1, while a 1-byte 0xFF is written as 255.
  return width == 4 ? static_cast<std::int32_t>(value) : static_cast<std::int64_t>(value);
}

void ExportKeys(TCfgFile& file, const DeviceSettings& s, std::span<const ScalarKey> keys) {
  for (const ScalarKey& key : keys) {
    const std::string_view section = Name(key.section);
    const std::string name = KeyName(key);
    const std::uint8_t* field = Bytes(s, key.field);
    const std::size_t size = key.field.size;
    switch (key.form) {
      case Form::kText:
        // The text is bounded by the field size first, then cut to max_chars characters.
        file.WriteText(section, name, BoundedText(field, size).substr(0, key.max_chars));
        break;
      case Form::kDecimal:
        file.WriteDecimal(section, name, WidenedDecimal(GetNumber(field, size), size));
        break;
      case Form::kUnsigned:
        // Unlike kDecimal, a 4-byte 0xFFFFFFFF is written as 4294967295.
        file.WriteDecimal(section, name, GetNumber(field, size));
        break;
      case Form::kHex:
        file.WriteHex(section, name, GetNumber(field, size));
        break;
      case Form::kAddress:
        file.WriteIP(section, name, GetNumber(field, size));
        break;
    }
  }
}

}  // namespace

std::error_code ExportConfig(const DeviceSettings& settings, const std::string& file_name) {
  // Starts empty rather than loading the existing file, so any key not written here is gone from
  // the saved file.
  TCfgFile file = TCfgFile::Empty(file_name);
  ExportGuardAndIdentity(file, settings);
  ExportKeys(file, settings, SettingsKeys());
  ExportAccessibleIps(file, settings);
  ExportSerialPorts(file, settings);
  ExportOperatingModes(file, settings);
  ExportKeys(file, settings, AlertKeys());
  ExportPortAlerts(file, settings);
  ExportKeys(file, settings, ReportAndPasswordKeys());
  return file.Save();
}

}  // namespace lv::core
