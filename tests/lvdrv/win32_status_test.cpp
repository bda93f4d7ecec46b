// The Win32 errors the device calls report for the driver's statuses.
#include <gtest/gtest.h>

#include "platform/win32/devio.h"
#include "platform/win32/ntstatus.h"

namespace {

// Each pair is a driver status and the Win32 error the device calls must report for it.
// STATUS_TIMEOUT maps to ERROR_SUCCESS, and a status that is not listed, as in the last row, falls
// back to ERROR_GEN_FAILURE, the same as STATUS_UNSUCCESSFUL.
TEST(NtStatusToWin32ErrorTest, MapsEveryStatusTheDriverCompletesWith) {
  const std::pair<NTSTATUS, LONG> cases[] = {
      {STATUS_SUCCESS, ERROR_SUCCESS},
      {STATUS_TIMEOUT, ERROR_SUCCESS},  // a serial timeout still succeeds
      {STATUS_PENDING, ERROR_IO_PENDING},
      {STATUS_BUFFER_OVERFLOW, ERROR_MORE_DATA},
      {STATUS_DEVICE_BUSY, ERROR_BUSY},
      {STATUS_INVALID_PARAMETER, ERROR_INVALID_PARAMETER},
      {STATUS_BUFFER_TOO_SMALL, ERROR_INSUFFICIENT_BUFFER},
      {STATUS_INSUFFICIENT_RESOURCES, ERROR_NO_SYSTEM_RESOURCES},
      {STATUS_CANCELLED, ERROR_OPERATION_ABORTED},
      {STATUS_ACCESS_DENIED, ERROR_ACCESS_DENIED},
      {STATUS_OBJECT_NAME_NOT_FOUND, ERROR_FILE_NOT_FOUND},
      {STATUS_INVALID_DEVICE_REQUEST, ERROR_INVALID_FUNCTION},
      {STATUS_DEVICE_NOT_CONNECTED, ERROR_DEVICE_NOT_CONNECTED},
      {STATUS_TOO_MANY_OPENED_FILES, ERROR_TOO_MANY_OPEN_FILES},
      {STATUS_HOST_UNREACHABLE, ERROR_HOST_UNREACHABLE},
      {STATUS_UNSUCCESSFUL, ERROR_GEN_FAILURE},
      {MakeNtStatus(0xC0001234u), ERROR_GEN_FAILURE},
  };
  for (auto [status, error] : cases) {
    // The status is streamed in hex so that a failing row names itself.
    EXPECT_EQ(static_cast<DWORD>(error), NtStatusToWin32Error(status)) << std::hex << status;
  }
}

// A pointer to a local int is not a handle the layer issued, so ReadFile and CancelIo both fail,
// and the last error is ERROR_INVALID_HANDLE.
TEST(Win32HandleTest, CallsOnAnUnknownHandleFailWithInvalidHandle) {
  int not_a_handle = 0;
  DWORD count = 0;
  EXPECT_EQ(FALSE, ReadFile(&not_a_handle, nullptr, 0, &count, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
  EXPECT_EQ(FALSE, CancelIo(&not_a_handle));
  EXPECT_EQ(FALSE, CloseHandle(INVALID_HANDLE_VALUE));
  // SetLastError and GetLastError round-trip an arbitrary code.
  SetLastError(1234);
  EXPECT_EQ(1234u, GetLastError());
  // Opening COM1 with OPEN_EXISTING fails here and returns INVALID_HANDLE_VALUE, not a null
  // handle.
  EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFileA("COM1", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
}

}  // namespace
