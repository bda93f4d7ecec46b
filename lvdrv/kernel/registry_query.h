// The registry query routine over the suite's registry store.
//
// Paths are kernel paths ("\Registry\Machine\System\..."). A table names
// the values to read: direct entries take a REG_DWORD of exactly 4 bytes
// into their destination (the default when absent); routine entries hand
// the value's type, data and size to a routine that checks and copies
// them. A required value that is absent fails the query.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/win32/ntstatus.h"

namespace lvdrv::kernel {

inline constexpr NTSTATUS STATUS_OBJECT_TYPE_MISMATCH = MakeNtStatus(0xC0000024u);

using QueryRoutine = std::function<NTSTATUS(const char* name, DWORD type, const std::uint8_t* data, DWORD size)>;

struct RegistryQueryEntry {
  const char* name = nullptr;
  bool required = false;
  DWORD* direct = nullptr;  // direct REG_DWORD destination, or null
  DWORD default_value = 0;
  QueryRoutine routine;  // used when direct is null
};

NTSTATUS QueryRegistryValues(const std::string& kernel_path, std::span<RegistryQueryEntry> table);

// A REG_SZ value of at most max_chars characters; nullopt when absent, of
// another type or longer.
std::optional<std::string> QueryRegistryString(const std::string& kernel_path, const char* name,
                                               std::size_t max_chars);

}  // namespace lvdrv::kernel
