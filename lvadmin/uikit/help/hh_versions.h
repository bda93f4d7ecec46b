// Versions of the help control and the browser component, for the debug
// log: four-part file versions, their comparison and their names.
#pragma once

#include <cstdint>
#include <string>

namespace lv::uikit {

struct FileVersion {
  std::uint16_t major = 0, minor = 0, build = 0, sub_build = 0;
};

// The file's version from its version entry ("LvFileVersion", in place of a
// version resource): major and minor from the high double word, build and
// sub-build from the low one. The text is the four numbers joined by ".";
// empty (and every number 0) when the file is missing or has no version.
std::string GetFileVer(const std::string& file, std::uint16_t* major, std::uint16_t* minor,
                       std::uint16_t* build, std::uint16_t* sub_build);
// The browser component's version: "Shdocvw.dll" in the system folder
// (there is none on this platform, so it stays empty).
std::string GetIEVer(FileVersion* version);
// Old browser versions (4.x below 4.71 with build 0) carry the build in the
// sub-build: moved back, and the text made again.
std::string AdjustIEVersion(FileVersion* version);

// 0 equal, 1 the first greater, -1 the first smaller; major first.
int VerCompare(const FileVersion& a, const FileVersion& b);

// The help control's name for its version; empty when not installed.
std::string HhFriendlyName(bool installed, const FileVersion& version);
// The browser component's name for its version; empty when not installed.
std::string IeFriendlyName(bool installed, const FileVersion& version);

std::string VersionText(const FileVersion& version);

}  // namespace lv::uikit
