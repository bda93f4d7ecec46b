/*
 * Looks up device models by their pair of device id and type word in a fixed nine-row table, and
 * answers the name and figures of the matching row. Each accessor goes through FindModel, a linear
 * scan that returns the first row whose two values both match, so an unknown pair yields a hex
 * name or 0.
 */
#include "lvadmin/core/devices/model_table.h"

#include <cstdio>

namespace lv::core {

// Columns are device id, type word, kind, port count, name, upgrade timeout and web kernel extra;
// each of the five named rows has one port.
const std::array<ModelRow, kModelRows> kModelTable = {{
    {0x80007200, 0x7219, 1, 1, "LV-7210S", 40000, 20000},
    {0x80007200, 0x7229, 1, 1, "LV-7220S", 40000, 20000},
    {0x80007200, 0x7209, 1, 1, "LV-7200T", 40000, 20000},
    {0x80007200, 0x7218, 2, 1, "LV-7210A", 40000, 20000},
    {0x80007200, 0x7228, 2, 1, "LV-7220A", 40000, 20000},
    {0, 0, 0, 0, "", 0, 0},
    {0, 0, 0, 0, "", 0, 0},
    {0, 0, 0, 0, "", 0, 0},
    {0, 0, 0, 0, "", 0, 0},
}};

namespace {

// Pointer to the matched row, or null when FindModel returns -1.
const ModelRow* Row(std::uint32_t device_id, std::uint16_t type_word) {
  int index = FindModel(device_id, type_word);
  return index < 0 ? nullptr : &kModelTable[static_cast<std::size_t>(index)];
}

}  // namespace

int FindModel(std::uint32_t device_id, std::uint16_t type_word) {
  for (std::size_t i = 0; i < kModelTable.size(); ++i) {
    if (kModelTable[i].device_id == device_id && kModelTable[i].type_word == type_word) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::string ModelName(std::uint32_t device_id, std::uint16_t type_word) {
  if (const ModelRow* row = Row(device_id, type_word)) return row->name;
  char text[32];
  // Example: id 0x80007200 with type word 0x1234 gives "80007200,1234".
  std::snprintf(text, sizeof text, "%x,%x", device_id, static_cast<unsigned>(type_word));
  return text;
}

std::int32_t ModelPortCount(std::uint32_t device_id, std::uint16_t type_word) {
  const ModelRow* row = Row(device_id, type_word);
  return row ? row->port_count : 0;
}

std::int32_t ModelKind(std::uint32_t device_id, std::uint16_t type_word) {
  const ModelRow* row = Row(device_id, type_word);
  return row ? row->kind : 0;
}

std::uint32_t ModelUpgradeTimeout(std::uint32_t device_id, std::uint16_t type_word) {
  const ModelRow* row = Row(device_id, type_word);
  return row ? row->upgrade_timeout_ms : 0;
}

std::uint32_t ModelWebKernelExtra(std::uint32_t device_id, std::uint16_t type_word) {
  const ModelRow* row = Row(device_id, type_word);
  return row ? row->web_kernel_extra_ms : 0;
}

}  // namespace lv::core
