// Files the program names as ".\name" (its message source ".\lvparam.dll",
// its help file ".\lvadmin.chm").
//
// A Windows program finds such a name in its current folder, which is its
// own folder when it was started from its shortcut. Here the message source
// is looked for in the current folder first and, when it is not there,
// beside the program's executable. The help file is taken from beside the
// executable only: a current folder that others can write to (a shared
// folder where root starts the program) must not supply a file that the
// program then reads.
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

// "<ProgramFolder()>/<name>", whether that file exists or not; never a file
// of the current folder. Empty when the program's folder cannot be told.
std::string ProgramOwnFile(std::string_view name);

}  // namespace lv::os
