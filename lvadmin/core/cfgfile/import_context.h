// What the import's readers share: the file, the record copy being filled,
// the group tags found and whether a list held an item that is no number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lvadmin/core/cfgfile/cfg_file.h"
#include "lvadmin/core/cfgfile/list_items.h"
#include "lvadmin/core/cfgfile/record_fields.h"
#include "lvadmin/core/cfgfile/scalar_keys.h"

namespace lv::core::cfg {

struct ImportContext {
  const TCfgFile& file;
  DeviceSettings& record;
  std::vector<std::int32_t>& tags;
  bool bad_item = false;

  // The list value of a key, or nothing (and no tag) when the key is absent.
  bool ReadList(int section, const std::string& key, std::int32_t tag, std::string& value);
  // Records a list's outcome once its items have been read.
  void Finish(const ListItems& items) { bad_item = bad_item || items.Bad(); }
};

// The conditional readers: when the key exists (even empty) they read it
// into the field, append the tag and return true; otherwise the field is
// untouched and they return false.
bool ReadCharsIfPresent(ImportContext& ctx, std::string_view section, std::string_view key,
                        std::uint8_t* field, std::size_t size, std::size_t max_chars,
                        std::int32_t tag);
// A decimal (or 0x hex) integer: a value that is no integer, or that lies
// outside the field width, keeps the field.
bool ReadNumberIfPresent(ImportContext& ctx, std::string_view section, std::string_view key,
                         std::uint8_t* field, std::size_t width, std::int32_t tag);
// TCfgFile::ReadHex with the field as default; a value that does not read
// or lies outside the width keeps the field.
bool ReadHexIfPresent(ImportContext& ctx, std::string_view section, std::string_view key,
                      std::uint8_t* field, std::size_t width, std::int32_t tag);
// TCfgFile::ReadIP with the field as default.
bool ReadAddressIfPresent(ImportContext& ctx, std::string_view section, std::string_view key,
                          std::uint8_t* field, std::int32_t tag);

// Reads every key of a table with the reader of its form.
void ImportKeys(ImportContext& ctx, std::span<const ScalarKey> keys);

}  // namespace lv::core::cfg
