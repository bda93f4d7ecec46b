// Win32-style device I/O: how programs reach the driver's devices.
//
// `lvdrvd` (the driver and an I/O-manager stand-in) serves the devices on a
// local socket under $LV_RUNDIR; these calls reach "\\.\Lvdrvadm" and
// "\\.\COMn" through it, with the Windows meaning of their arguments and
// results. Failures set the thread's last error (GetLastError).
//
// Declared here for every user; implemented with the daemon's client side.
#pragma once

#include "platform/win32/types.h"

struct OVERLAPPED {
  ULONG_PTR Internal = 0;      // the request's status while and after it runs
  ULONG_PTR InternalHigh = 0;  // the byte count of a completed request
  DWORD Offset = 0;
  DWORD OffsetHigh = 0;
  HANDLE hEvent = nullptr;
};
using LPOVERLAPPED = OVERLAPPED*;

inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(-1));

inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000u;

inline constexpr LONG ERROR_INVALID_FUNCTION = 1;
inline constexpr LONG ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr LONG ERROR_BAD_COMMAND = 22;
inline constexpr LONG ERROR_SHARING_VIOLATION = 32;
inline constexpr LONG ERROR_BUSY = 170;
inline constexpr LONG ERROR_OPERATION_ABORTED = 995;
inline constexpr LONG ERROR_IO_INCOMPLETE = 996;
inline constexpr LONG ERROR_DEVICE_NOT_CONNECTED = 1167;
inline constexpr LONG ERROR_HOST_UNREACHABLE = 1232;
inline constexpr LONG ERROR_NO_SYSTEM_RESOURCES = 1450;

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share_mode, void* security, DWORD creation,
                   DWORD flags, HANDLE template_file);
BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD in_size, LPVOID out, DWORD out_size,
                     LPDWORD returned, LPOVERLAPPED overlapped);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD size, LPDWORD written, LPOVERLAPPED overlapped);
BOOL FlushFileBuffers(HANDLE file);
BOOL CancelIo(HANDLE file);
BOOL GetOverlappedResult(HANDLE file, LPOVERLAPPED overlapped, LPDWORD transferred, BOOL wait);
BOOL CloseHandle(HANDLE handle);
DWORD GetLastError();
void SetLastError(DWORD error);
