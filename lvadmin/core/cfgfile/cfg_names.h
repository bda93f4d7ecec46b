// Section and key names of the device configuration file, as numbers of the
// built-in string table (never the message file, so a translation cannot
// change the file format), and the configuration-group tags the import
// reports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lvadmin/core/texts/string_table.h"

namespace lv::core::cfg {

// Sections.
inline constexpr int kSecConfigFile = 701;
inline constexpr int kSecBasicInfo = 702;
inline constexpr int kSecBasicSettings = 703;
inline constexpr int kSecNetwork = 704;
inline constexpr int kSecSnmp = 705;
inline constexpr int kSecMail = 706;
inline constexpr int kSecAccessibleIps = 707;
inline constexpr int kSecSerial = 708;
inline constexpr int kSecOpMode = 709;
inline constexpr int kSecOpModeOption1 = 710;
inline constexpr int kSecOpModeOption2 = 711;
inline constexpr int kSecAutoWarning = 712;
inline constexpr int kSecPortAutoWarning = 713;
inline constexpr int kSecIpReport = 714;
inline constexpr int kSecPassword = 715;

// Keys of the guard and the basic information.
inline constexpr int kKeyCheckCode = 800;
inline constexpr int kCheckCodeValue = 801;
inline constexpr int kKeyApid = 716;
inline constexpr int kKeyHwid = 717;
inline constexpr int kKeySerialNo = 718;
inline constexpr int kKeyMac = 719;
inline constexpr int kKeyFirmware = 720;

// Keys without a string-table number.
inline constexpr std::string_view kKeyEnabled = "Enabled";
inline std::string RuleKey(int rule) { return "Rule" + std::to_string(rule); }
inline std::string PortKey(int number) { return "Port" + std::to_string(number); }

// Configuration-group tags.
enum Tag : std::int32_t {
  kTagName = 1,
  kTagTime = 2,
  kTagConsole = 3,
  kTagIp = 4,
  kTagNetwork = 5,
  kTagSnmp = 6,
  kTagSerial = 7,
  kTagOpMode = 8,
  kTagAccessibleIps = 9,
  kTagMail = 10,
  kTagMailAuth = 11,
  kTagTrapServer = 12,
  kTagAlerts = 13,
  kTagPortAlerts = 14,
  kTagIpReport = 15,
  kTagPassword = 16,
};

inline std::string_view Name(int number) { return BuiltinText(number); }

}  // namespace lv::core::cfg
