// The raw side of the Win32-style device calls: the driver's status, byte
// count and output of a request as they come back, for tests and tools
// that check exact results. Handles are those of devio.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/devio.h"
#include "platform/win32/ntstatus.h"

namespace lv::devio {

struct RawResult {
  NTSTATUS status = STATUS_UNSUCCESSFUL;
  DWORD information = 0;
  std::vector<std::uint8_t> output;
};

// Opens "\\.\name". On failure: INVALID_HANDLE_VALUE, and status tells why
// (STATUS_OBJECT_NAME_NOT_FOUND also when no daemon answers).
HANDLE RawOpen(const std::string& name, NTSTATUS& status);

RawResult RawIoctl(HANDLE handle, DWORD code, const std::vector<std::uint8_t>& input, DWORD output_length);
RawResult RawRead(HANDLE handle, DWORD length);
RawResult RawWrite(HANDLE handle, const std::vector<std::uint8_t>& data);
RawResult RawFlush(HANDLE handle);
RawResult RawQueryInformation(HANDLE handle, DWORD information_class, DWORD output_length);
RawResult RawSetInformation(HANDLE handle, DWORD information_class, const std::vector<std::uint8_t>& input);

}  // namespace lv::devio
