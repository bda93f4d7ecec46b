// Section and value names of the settings store. They come straight from
// the built-in string table, never from the message file, so a translated
// message file cannot move the user's settings.
#pragma once

#include <string>
#include <string_view>

#include "lvadmin/core/texts/string_table.h"

namespace lv::core::settings_names {

inline std::string_view IpReportSection() { return BuiltinText(86); }
inline std::string_view PeriodValue() { return BuiltinText(306); }
inline std::string_view PortValue() { return BuiltinText(307); }
inline std::string_view ServerMonitorSection() { return BuiltinText(308); }
inline std::string_view PortMonitorSection() { return BuiltinText(309); }
inline std::string_view ItemCountValue() { return BuiltinText(310); }
inline std::string_view MonEventWindowValue() { return BuiltinText(313); }
inline std::string_view MonMusicValue() { return BuiltinText(314); }
inline std::string_view MusicFileValue() { return BuiltinText(315); }
inline std::string_view MonPeriodValue() { return BuiltinText(316); }
inline std::string_view SaveMonListValue() { return BuiltinText(317); }
inline std::string_view SaveMonPortListValue() { return BuiltinText(318); }
inline std::string_view MonListSection() { return BuiltinText(319); }
inline std::string_view MonPortListSection() { return BuiltinText(320); }
inline std::string_view ApidValue() { return BuiltinText(321); }
inline std::string_view HwidValue() { return BuiltinText(322); }
inline std::string_view IpValue() { return BuiltinText(323); }
inline std::string_view PortFlagsValue() { return BuiltinText(324); }

// "Item" and the decimal number, from 1, without a separator.
inline std::string ItemName(std::size_t n) { return std::string(BuiltinText(311)) + std::to_string(n); }
// A target's subkey: the list's section, a backslash and the item name.
inline std::string TargetSection(std::string_view list, std::size_t n) {
  return std::string(list) + "\\" + ItemName(n);
}

}  // namespace lv::core::settings_names
