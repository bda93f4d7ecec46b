// Files the program names as ".\name" (its message source ".\lvparam.dll",
// its help file ".\lvadmin.chm").
//
// A Windows program finds such a name in its current folder, which is its
// own folder when it was started from its shortcut. Here the name is looked
// for in the current folder first and, when it is not there, beside the
// program's executable.
#pragma once

#include <string>
#include <string_view>

namespace lv::os {

// The folder that holds the running executable (from /proc/self/exe); empty
// when it cannot be told.
std::string ProgramFolder();

// "./<name>" when that file exists in the current folder; else
// "<ProgramFolder()>/<name>" when that file exists; else "./<name>", so that
// a message about a missing file names the place looked at first.
std::string ProgramFile(std::string_view name);

// The folder part of ProgramFile(name): "." or ProgramFolder().
std::string ProgramFileFolder(std::string_view name);

}  // namespace lv::os
