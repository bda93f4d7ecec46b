// The win.ini profile functions, over $LV_ROOT/win.ini.
//
// Changes are store transactions (platform/store/transaction.h): inside an
// open lv::store::Transaction, thousands of writes become one rewrite of
// win.ini, together with the registry changes of the same transaction.
// Values are returned exactly as stored; callers trim where they need to.
#pragma once

#include <string>

#include "platform/win32/types.h"

// Copies the value (or the default, empty when null) into buffer and returns
// the characters copied without the NUL; a value longer than size - 1 is cut.
// A null section lists the section names, a null key the keys of a section,
// each NUL-terminated with a second NUL at the end.
DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer, DWORD size);
// The value read as a decimal number, or the default when absent or not a number.
UINT GetProfileIntA(LPCSTR section, LPCSTR key, int default_value);
// A null value deletes the key; a null key deletes the section. FALSE when
// win.ini could not be read or written, or when the section, key or value
// holds a CR or LF (win.ini has one entry per line; nothing is written).
BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value);

namespace lv::profile {
// The path of win.ini in the current store.
std::string WinIniPath();
}  // namespace lv::profile
