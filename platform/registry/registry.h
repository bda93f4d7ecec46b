// The registry, in the shape of the Win32 calls the suite was written for.
//
// Hives live as registry-export text files: HKEY_LOCAL_MACHINE,
// HKEY_CURRENT_USER and HKEY_CLASSES_ROOT under $LV_ROOT/registry/, and the
// volatile HKEY_LOCAL_MACHINE\HARDWARE under $LV_RUNDIR/registry/, so it is
// gone after a reboot. Every call returns a Windows error code. Every change
// is a store transaction (platform/store/transaction.h): open a
// lv::store::Transaction around many changes to make them one rewrite.
//
// Names of keys and values ignore case and keep their case; key paths use
// '\'. A key or value name with a CR or LF in it cannot be stored:
// RegCreateKeyExA and RegSetValueExA refuse it with ERROR_INVALID_PARAMETER
// before anything is written. Value types are kept as given; REG_SZ,
// REG_DWORD and REG_BINARY (of any length, 0 included) round-trip byte for
// byte.
#pragma once

#include "platform/win32/types.h"

struct LvRegKey;
using HKEY = LvRegKey*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u));
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u));

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens the subkey, creating it and its missing parents. disposition (may be
// null) tells REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
LONG RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR class_name, DWORD options,
                     REGSAM access, void* security, PHKEY result, LPDWORD disposition);
// Opens an existing subkey (ERROR_FILE_NOT_FOUND when absent). A null or
// empty sub_key opens the key itself again.
LONG RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD options, REGSAM access, PHKEY result);
LONG RegCloseKey(HKEY key);

// With data null and size non-null: the size. With a buffer smaller than the
// value: ERROR_MORE_DATA and the size needed. A null or empty name is the
// default value.
LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValueA(HKEY key, LPCSTR name);

// Enumeration by index: subkeys in case-insensitive name order, values in
// the order they were first set. ERROR_NO_MORE_ITEMS past the end. Name
// sizes count characters without the terminating NUL on return.
LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD name_size, LPDWORD reserved,
                   LPSTR class_name, LPDWORD class_size, void* last_write_time);
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD name_size, LPDWORD reserved,
                   LPDWORD type, LPBYTE data, LPDWORD data_size);
// Counts of subkeys and values; any pointer may be null.
LONG RegQueryInfoKeyA(HKEY key, LPDWORD sub_keys, LPDWORD max_sub_key_len, LPDWORD values,
                      LPDWORD max_value_name_len, LPDWORD max_value_len);

// Deletes a subkey that has no subkeys (ERROR_ACCESS_DENIED otherwise).
LONG RegDeleteKeyA(HKEY key, LPCSTR sub_key);
// Deletes a subkey with everything below it; with a null sub_key, every
// value and subkey of the key itself.
LONG RegDeleteTreeA(HKEY key, LPCSTR sub_key);
