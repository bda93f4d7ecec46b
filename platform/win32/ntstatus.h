// NT status codes that cross between the driver daemon and its clients.
//
// The driver completes every request with one of these; the Win32-style
// client layer turns them into Win32 error codes (NtStatusToWin32Error).
#pragma once

#include "platform/win32/types.h"

using NTSTATUS = LONG;

constexpr NTSTATUS MakeNtStatus(DWORD value) { return static_cast<NTSTATUS>(value); }

inline constexpr NTSTATUS STATUS_SUCCESS = 0;
inline constexpr NTSTATUS STATUS_TIMEOUT = 0x102;
inline constexpr NTSTATUS STATUS_PENDING = 0x103;
inline constexpr NTSTATUS STATUS_BUFFER_OVERFLOW = MakeNtStatus(0x80000005u);
inline constexpr NTSTATUS STATUS_DEVICE_BUSY = MakeNtStatus(0x80000011u);
inline constexpr NTSTATUS STATUS_UNSUCCESSFUL = MakeNtStatus(0xC0000001u);
inline constexpr NTSTATUS STATUS_NOT_IMPLEMENTED = MakeNtStatus(0xC0000002u);
inline constexpr NTSTATUS STATUS_INVALID_PARAMETER = MakeNtStatus(0xC000000Du);
inline constexpr NTSTATUS STATUS_INVALID_DEVICE_REQUEST = MakeNtStatus(0xC0000010u);
inline constexpr NTSTATUS STATUS_ACCESS_DENIED = MakeNtStatus(0xC0000022u);
inline constexpr NTSTATUS STATUS_BUFFER_TOO_SMALL = MakeNtStatus(0xC0000023u);
inline constexpr NTSTATUS STATUS_OBJECT_NAME_NOT_FOUND = MakeNtStatus(0xC0000034u);
inline constexpr NTSTATUS STATUS_SHARING_VIOLATION = MakeNtStatus(0xC0000043u);
inline constexpr NTSTATUS STATUS_INSUFFICIENT_RESOURCES = MakeNtStatus(0xC000009Au);
inline constexpr NTSTATUS STATUS_CANCELLED = MakeNtStatus(0xC0000120u);
inline constexpr NTSTATUS STATUS_INVALID_DEVICE_STATE = MakeNtStatus(0xC0000184u);
inline constexpr NTSTATUS STATUS_DEVICE_NOT_CONNECTED = MakeNtStatus(0xC000009Du);
inline constexpr NTSTATUS STATUS_TOO_MANY_OPENED_FILES = MakeNtStatus(0xC000011Fu);
// A port's device server did not take its connections.
inline constexpr NTSTATUS STATUS_HOST_UNREACHABLE = MakeNtStatus(0xC000023Du);

constexpr bool NT_SUCCESS(NTSTATUS status) { return status >= 0; }

// The Win32 error a failed request reports; ERROR_SUCCESS for successes
// (STATUS_TIMEOUT included: a serial read that times out still succeeds).
DWORD NtStatusToWin32Error(NTSTATUS status);
