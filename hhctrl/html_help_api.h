// The interface of the HTML Help control: the entries a program binds after
// loading the control's library, the commands it understands, and the class
// registration key through which programs find the library.
//
// A window handle is the native id of a viewer window (0: no window).
// Command data is pointer-sized: a number, or the address of a value.
#pragma once

#include <cstdint>

namespace hhctrl {

using HhWindow = std::uintptr_t;

inline constexpr unsigned HH_DISPLAY_TOPIC = 0x00;
inline constexpr unsigned HH_HELP_CONTEXT = 0x0F;
inline constexpr unsigned HH_CLOSE_ALL = 0x12;
inline constexpr unsigned HH_INITIALIZE = 0x1C;
inline constexpr unsigned HH_UNINITIALIZE = 0x1D;

// HKEY_CLASSES_ROOT key whose default value is the control's file.
inline constexpr const char* kControlClassKey =
    "CLSID\\{adb880a6-d8ff-11cf-9377-00aa003b7a11}\\InprocServer32";

// Exported entry names and their types.
inline constexpr const char* kEntryHtmlHelpA = "HtmlHelpA";
inline constexpr const char* kEntryHtmlHelpW = "HtmlHelpW";
// The control's file version, in place of a version resource: the high and
// the low double word of the fixed file version (major.minor, build.sub).
inline constexpr const char* kEntryFileVersion = "LvFileVersion";

using HtmlHelpAProc = HhWindow (*)(HhWindow caller, const char* file, unsigned command,
                                   std::uintptr_t data);
using HtmlHelpWProc = HhWindow (*)(HhWindow caller, const char16_t* file, unsigned command,
                                   std::uintptr_t data);
using FileVersionProc = int (*)(std::uint32_t* version_ms, std::uint32_t* version_ls);

}  // namespace hhctrl
