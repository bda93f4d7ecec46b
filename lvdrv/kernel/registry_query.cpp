/*
 * Reads values under HKEY_LOCAL_MACHINE named by a kernel path such as
 * "\Registry\Machine\System\...": the prefix is matched without regard to case and stripped, and
 * the rest is opened for reading. KeyCloser closes the opened key when it leaves scope, so every
 * return path releases it. Each value is read twice, once for its size and once for its bytes.
 * QueryRegistryValues walks a table in order and stops at the first failing entry.
 * QueryRegistryString returns a REG_SZ value cut at its first NUL.
 */
#include "lvdrv/kernel/registry_query.h"

#include <strings.h>

#include <vector>

#include "platform/registry/registry.h"

namespace lvdrv::kernel {
namespace {

constexpr std::string_view kMachinePrefix = "\\Registry\\Machine\\";

// Opens the HKLM key of a kernel path; null when it is not there.
HKEY OpenKernelPath(const std::string& kernel_path) {
  // The path must be longer than the prefix, so the bare prefix with nothing after it also gives
  // null.
  if (kernel_path.size() <= kMachinePrefix.size() ||
      strncasecmp(kernel_path.c_str(), kMachinePrefix.data(), kMachinePrefix.size()) != 0) {
    return nullptr;
  }
  HKEY key = nullptr;
  std::string sub = kernel_path.substr(kMachinePrefix.size());
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return nullptr;
  return key;
}

struct KeyCloser {
  HKEY key;
  ~KeyCloser() {
    if (key != nullptr) RegCloseKey(key);
  }
};

// The value's type and bytes; false when absent or unreadable.
bool ReadValue(HKEY key, const char* name, DWORD& type, std::vector<std::uint8_t>& data) {
  DWORD size = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  data.resize(size);
  // False when the second read fails or returns a size other than the first, for example when the
  // value changed length between the two reads.
  return RegQueryValueExA(key, name, nullptr, &type, data.data(), &size) == ERROR_SUCCESS && size == data.size();
}

}  // namespace

NTSTATUS QueryRegistryValues(const std::string& kernel_path, std::span<RegistryQueryEntry> table) {
  KeyCloser key{OpenKernelPath(kernel_path)};
  if (key.key == nullptr) return STATUS_OBJECT_NAME_NOT_FOUND;
  // Entries run in table order, so destinations of earlier entries stay written when a later entry
  // fails the query.
  for (auto& entry : table) {
    DWORD type = REG_NONE;
    std::vector<std::uint8_t> data;
    if (!ReadValue(key.key, entry.name, type, data)) {
      if (entry.required) return STATUS_OBJECT_NAME_NOT_FOUND;
      // An absent optional routine entry is skipped without calling its routine.
      if (entry.direct != nullptr) *entry.direct = entry.default_value;
      continue;
    }
    if (entry.direct != nullptr) {
      // The four bytes are put together little-endian: 0x10 0x00 0x00 0x00 gives 16.
      if (type != REG_DWORD || data.size() != 4) return STATUS_OBJECT_TYPE_MISMATCH;
      *entry.direct = static_cast<DWORD>(data[0]) | static_cast<DWORD>(data[1]) << 8 |
                      static_cast<DWORD>(data[2]) << 16 | static_cast<DWORD>(data[3]) << 24;
      continue;
    }
    // An entry with neither a direct destination nor a routine is read and then ignored.
    if (entry.routine) {
      NTSTATUS status = entry.routine(entry.name, type, data.data(), static_cast<DWORD>(data.size()));
      if (!NT_SUCCESS(status)) return status;
    }
  }
  return STATUS_SUCCESS;
}

std::optional<std::string> QueryRegistryString(const std::string& kernel_path, const char* name,
                                               std::size_t max_chars) {
  KeyCloser key{OpenKernelPath(kernel_path)};
  if (key.key == nullptr) return std::nullopt;
  DWORD type = REG_NONE;
  std::vector<std::uint8_t> data;
  if (!ReadValue(key.key, name, type, data) || type != REG_SZ) return std::nullopt;
  std::string text(data.begin(), data.end());
  // Bytes "COM3\0" (size 5) become "COM3". The max_chars check below counts only what is before
  // the NUL.
  if (auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  if (text.size() > max_chars) return std::nullopt;
  return text;
}

}  // namespace lvdrv::kernel
