// The device models the administrator knows.
//
// A device whose (device id, type word) pair is not in the table is never
// recorded by a search. The all-zero rows take part in lookups, so the pair
// 0/0 finds row 6 (no name, no ports) and counts as known.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace lv::core {

struct ModelRow {
  std::uint32_t device_id;
  std::uint16_t type_word;
  std::int32_t kind;        // which settings the configuration dialogs offer
  std::int32_t port_count;  // serial ports, at most 16
  char name[40];            // zero-terminated
  std::uint32_t upgrade_timeout_ms;
  std::uint32_t web_kernel_extra_ms;
};

inline constexpr std::size_t kModelRows = 9;
extern const std::array<ModelRow, kModelRows> kModelTable;

// Row index 0..8 of the first row with both values equal, or -1.
int FindModel(std::uint32_t device_id, std::uint16_t type_word);
// The row's name; "%x,%x" of id and type word for an unknown model.
std::string ModelName(std::uint32_t device_id, std::uint16_t type_word);
// The row's figures; 0 for an unknown model.
std::int32_t ModelPortCount(std::uint32_t device_id, std::uint16_t type_word);
std::int32_t ModelKind(std::uint32_t device_id, std::uint16_t type_word);
std::uint32_t ModelUpgradeTimeout(std::uint32_t device_id, std::uint16_t type_word);
std::uint32_t ModelWebKernelExtra(std::uint32_t device_id, std::uint16_t type_word);

}  // namespace lv::core
