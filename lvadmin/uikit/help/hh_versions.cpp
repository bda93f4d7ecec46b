/*
 * Reads four-part file versions through a library's version entry, then formats and compares them
 * and names them from two descending tables. GetFileVer loads the file as a dynamic library, calls
 * its version entry for two 32-bit words and splits each word into two 16-bit parts. GetIEVer
 * reads the browser component's file in the system folder and then applies AdjustIEVersion.
 * FriendlyName scans a table from its highest row down and returns the first name whose bound the
 * version reaches, with fixed texts for versions above the top row or below the last.
 */
#include "lvadmin/uikit/help/hh_versions.h"

#include <unistd.h>

#include <span>

#include "hhctrl/html_help_api.h"
#include "lvadmin/uikit/help/hh_funcs.h"
#include "platform/os/dynlib.h"

namespace lv::uikit {
namespace {

// One table row: the lowest version that carries this name.
struct NamedVersion {
  FileVersion at_least;
  const char* name;
};

// From the top: the first row whose bound the version reaches names it.
// The top row is reached only by its own version exactly.
constexpr NamedVersion kHhNames[] = {
    {{4, 74, 9273, 0}, "1.33"}, {{4, 74, 8857, 0}, "1.32"}, {{4, 74, 8793, 0}, "1.31"},
    {{4, 74, 8702, 0}, "1.3"},  {{4, 73, 8561, 0}, "1.22"}, {{4, 73, 8474, 0}, "1.21a"},
    {{4, 73, 8412, 0}, "1.21"}, {{4, 73, 8252, 0}, "1.2"},  {{4, 72, 8164, 0}, "1.1b"},
    {{4, 72, 7325, 0}, "1.1a"}, {{4, 72, 7323, 0}, "1.1"},  {{4, 72, 7290, 0}, "1.0"},
};

// Same rule as kHhNames: rows must stay in descending order so the first match is the nearest
// lower bound.
constexpr NamedVersion kIeNames[] = {
    {{6, 0, 2600, 0}, "Internet Explorer 6"},
    {{6, 0, 2479, 6}, "Internet Explorer 6 Public Preview (Beta) Refresh"},
    {{6, 0, 2462, 0}, "Internet Explorer 6 Public Preview (Beta)"},
    {{5, 50, 4807, 2300}, "Internet Explorer 5.5 SP2"},
    {{5, 50, 4522, 1800}, "Internet Explorer 5.5 SP1"},
    {{5, 50, 4134, 600}, "Internet Explorer 5.5"},
    {{5, 50, 4134, 100}, "Internet Explorer 5.5 (Windows Me)"},
    {{5, 50, 4030, 2400}, "Internet Explorer 5.5 and Internet Tools Beta"},
    {{5, 50, 3825, 1300}, "Internet Explorer 5.5 Developer Preview (Beta)"},
    {{5, 0, 3105, 106}, "Internet Explorer 5.01 SP1"},
    {{5, 0, 3103, 1000}, "Internet Explorer 5.01 SP1 (Windows 2000)"},
    {{5, 0, 2920, 0}, "Internet Explorer 5.01 (Windows 2000)"},
    {{5, 0, 2919, 6307}, "Internet Explorer 5.01"},
    {{5, 0, 2614, 3500}, "Internet Explorer 5 (Windows 98 Second Edition)"},
    {{5, 0, 2516, 1900}, "Internet Explorer 5.01 (Windows 2000 Beta 3)"},
    {{5, 0, 2314, 1003}, "Internet Explorer 5 (Office 2000)"},
    {{5, 0, 2014, 216}, "Internet Explorer 5"},
    {{5, 0, 910, 1309}, "Internet Explorer 5 Beta (Beta 2)"},
    {{5, 0, 518, 10}, "Internet Explorer 5 Developer Preview (Beta 1)"},
    {{4, 72, 3612, 1713}, "Internet Explorer 4.01 SP2"},
    {{4, 72, 3110, 8}, "Internet Explorer 4.01 SP1"},
    {{4, 72, 2106, 8}, "Internet Explorer 4.01"},
    {{4, 71, 1712, 6}, "Internet Explorer 4.0"},
    {{4, 71, 1008, 3}, "Internet Explorer 4.0 Platform Preview 2.0 (PP2)"},
    {{4, 71, 544, 0}, "Internet Explorer 4.0 Platform Preview 1.0 (PP1)"},
    {{4, 70, 1300, 0}, "Internet Explorer 3.02"},
    {{4, 70, 1215, 0}, "Internet Explorer 3.01"},
    {{4, 70, 1158, 0}, "Internet Explorer 3.0 (OSR2)"},
    {{4, 70, 1155, 0}, "Internet Explorer 3.0"},
    {{4, 40, 520, 0}, "Internet Explorer 2.0"},
    {{4, 40, 308, 0}, "Internet Explorer 1.0 (Plus!)"},
};

std::string FriendlyName(bool installed, const FileVersion& version, std::span<const NamedVersion> rows,
                         const std::string& above, const std::string& below) {
  if (!installed) return {};
  // The top row names only its exact version; anything greater gets the "above" text. For example,
  // help 4.74.9274.0 gives "> 1.33" and 4.74.9273.0 gives "1.33".
  const int top = VerCompare(version, rows.front().at_least);
  if (top > 0) return above;
  if (top == 0) return rows.front().name;
  // For example, 4.73.8500.0 is below 4.73.8561 but reaches 4.73.8474, so it is named "1.21a".
  for (const NamedVersion& row : rows.subspan(1)) {
    if (VerCompare(version, row.at_least) >= 0) return row.name;
  }
  // Reached for versions below the last row's bound, e.g. 4.72.7000.0 gives "< 1.0".
  return below;
}

// Returns only the sign of the difference, as VerCompare expects.
int Compare(std::uint16_t a, std::uint16_t b) { return a == b ? 0 : (a > b ? 1 : -1); }

}  // namespace

std::string VersionText(const FileVersion& v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.build) + "." +
         std::to_string(v.sub_build);
}

std::string GetFileVer(const std::string& file, std::uint16_t* major, std::uint16_t* minor, std::uint16_t* build,
                       std::uint16_t* sub_build) {
  *major = *minor = *build = *sub_build = 0;
  // Outputs were zeroed just above, so every early return leaves all four numbers 0.
  if (file.empty() || access(file.c_str(), F_OK) != 0) return {};
  lv::os::DynamicLibrary library;
  if (!library.LoadFile(file)) return {};
  auto version_entry = reinterpret_cast<hhctrl::FileVersionProc>(library.Symbol(hhctrl::kEntryFileVersion));
  std::uint32_t ms = 0;
  std::uint32_t ls = 0;
  // A missing entry and an entry returning 0 both mean the file has no version.
  if (version_entry == nullptr || version_entry(&ms, &ls) == 0) return {};
  // For example, ms 0x0004004A and ls 0x24390000 give 4.74.9273.0.
  FileVersion v{static_cast<std::uint16_t>(ms >> 16), static_cast<std::uint16_t>(ms & 0xFFFF),
                static_cast<std::uint16_t>(ls >> 16), static_cast<std::uint16_t>(ls & 0xFFFF)};
  *major = v.major;
  *minor = v.minor;
  *build = v.build;
  *sub_build = v.sub_build;
  return VersionText(v);
}

std::string AdjustIEVersion(FileVersion* v) {
  // For example, 4.70.0.1155 becomes 4.70.1155.0, which matches a row of kIeNames.
  if (v->major == 4 && v->minor < 71 && v->build == 0) {
    v->build = v->sub_build;
    v->sub_build = 0;
  }
  return VersionText(*v);
}

std::string GetIEVer(FileVersion* v) {
  // Fills the caller's version in place. On empty text all four parts are 0 and no adjustment is
  // made.
  const std::string text = GetFileVer(GetWinSysDir() + "/Shdocvw.dll", &v->major, &v->minor, &v->build, &v->sub_build);
  if (text.empty()) return text;
  return AdjustIEVersion(v);
}

int VerCompare(const FileVersion& a, const FileVersion& b) {
  // Each later part decides only when all earlier parts are equal.
  if (int c = Compare(a.major, b.major)) return c;
  if (int c = Compare(a.minor, b.minor)) return c;
  if (int c = Compare(a.build, b.build)) return c;
  return Compare(a.sub_build, b.sub_build);
}

std::string HhFriendlyName(bool installed, const FileVersion& version) {
  return FriendlyName(installed, version, kHhNames, "> 1.33", "< 1.0");
}

std::string IeFriendlyName(bool installed, const FileVersion& version) {
  return FriendlyName(installed, version, kIeNames, "> Internet Explorer 6", "< Internet Explorer 1.0 (Plus!)");
}

}  // namespace lv::uikit
