#include "lvadmin/core/cfgfile/cfg_import.h"

#include "lvadmin/core/cfgfile/cfg_file.h"
#include "lvadmin/core/cfgfile/cfg_names.h"
#include "lvadmin/core/cfgfile/import_context.h"
#include "lvadmin/core/cfgfile/list_sections.h"

namespace lv::core {

namespace {

using namespace cfg;

// The model guard. An absent APID or HWID passes; one that is present but
// does not read fails, as does one that differs (HWID compared as 16 bits).
std::int32_t CheckFileSuitsDevice(const TCfgFile& file, const DeviceSettings& record) {
  const std::string_view config = Name(kSecConfigFile);
  if (!file.Has(config, Name(kKeyCheckCode))) return kImportNotConfigFile;
  if (file.ReadText(config, Name(kKeyCheckCode)) != Name(kCheckCodeValue)) {
    return kImportOtherModel;
  }
  const std::string_view info = Name(kSecBasicInfo);
  std::optional<std::uint32_t> apid = file.ReadHex(info, Name(kKeyApid), record.info.dev_id);
  std::optional<std::uint32_t> hwid = file.ReadHex(info, Name(kKeyHwid), record.info.dev_type);
  if (!apid || *apid != record.info.dev_id) return kImportOtherModel;
  if (!hwid || static_cast<std::uint16_t>(*hwid) != record.info.dev_type) return kImportOtherModel;
  return kImportOk;
}

void ReadAllGroups(ImportContext& ctx) {
  ImportKeys(ctx, SettingsKeys());
  ImportAccessibleIps(ctx);
  ImportSerialPorts(ctx);
  ImportOperatingModes(ctx);
  ImportKeys(ctx, AlertKeys());
  ImportPortAlerts(ctx);
  ImportKeys(ctx, ReportAndPasswordKeys());
}

}  // namespace

std::int32_t ImportConfig(DeviceSettings& copy, const std::string& file_name,
                          std::vector<std::int32_t>& tags) {
  const TCfgFile file = TCfgFile::Load(file_name);
  if (file.Unreadable()) return kImportNotConfigFile;
  if (std::int32_t guard = CheckFileSuitsDevice(file, copy); guard != kImportOk) return guard;

  // Read into a scratch copy so that a rejected file changes nothing.
  DeviceSettings scratch = copy;
  std::vector<std::int32_t> found;
  ImportContext ctx{file, scratch, found, false};
  ReadAllGroups(ctx);
  if (ctx.bad_item) return kImportNotConfigFile;
  copy = scratch;
  tags.insert(tags.end(), found.begin(), found.end());
  return kImportOk;
}

}  // namespace lv::core
