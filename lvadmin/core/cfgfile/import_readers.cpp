/*
 * Reads the configuration file's single-value keys into a device record through an ImportContext,
 * which holds the file, the record and the list of group tags found. Each reader checks that the
 * key exists, converts its text and writes the field only when the value reads and fits, but
 * appends the group tag whenever the key exists, so a tag marks presence rather than a change.
 * ImportKeys walks a ScalarKey table, works out the section name, key name and field address of
 * each entry, and picks the reader by the entry's form.
 */
#include <algorithm>
#include <cstring>

#include "lvadmin/core/cfgfile/cfg_names.h"
#include "lvadmin/core/cfgfile/cfg_numbers.h"
#include "lvadmin/core/cfgfile/import_context.h"

namespace lv::core::cfg {

bool ImportContext::ReadList(int section, const std::string& key, std::int32_t tag,
                             std::string& value) {
  // The int section number becomes its name through Name; an absent key returns before any tag is
  // added.
  if (!file.Has(Name(section), key)) return false;
  value = file.ReadText(Name(section), key);
  tags.push_back(tag);
  return true;
}

bool ReadCharsIfPresent(ImportContext& ctx, std::string_view section, std::string_view key,
                        std::uint8_t* field, std::size_t size, std::size_t max_chars,
                        std::int32_t tag) {
  if (!ctx.file.Has(section, key)) return false;
  // Zero-filled and one longer than max_chars, so the text ReadCStr writes always has room for its
  // terminator.
  std::string buffer(max_chars + 1, '\0');
  ctx.file.ReadCStr(section, key, max_chars, buffer.data());
  std::memset(field, 0, size);
  // Copying at most size - 1 bytes leaves the last byte as the memset's zero: a 40-byte field with
  // max_chars 39 takes 39 bytes and byte 39 stays zero.
  std::memcpy(field, buffer.data(), std::min(max_chars, size - 1));
  ctx.tags.push_back(tag);
  return true;
}

bool ReadNumberIfPresent(ImportContext& ctx, std::string_view section, std::string_view key,
                         std::uint8_t* field, std::size_t width, std::int32_t tag) {
  if (!ctx.file.Has(section, key)) return false;
  std::optional<std::int64_t> value = ParseInteger(ctx.file.ReadText(section, key));
  // For a 4-byte field, "-1" fits and is stored as 0xFFFFFFFF; "300" for a 1-byte field is over
  // 255, so the field keeps its value while the tag is still added.
  if (value && FitsWidth(*value, width)) SetNumber(field, width, static_cast<std::uint32_t>(*value));
  ctx.tags.push_back(tag);
  return true;
}

bool ReadHexIfPresent(ImportContext& ctx, std::string_view section, std::string_view key,
                      std::uint8_t* field, std::size_t width, std::int32_t tag) {
  if (!ctx.file.Has(section, key)) return false;
  // The field's current value is the default, so a value that does not read leaves the field as it
  // was.
  std::optional<std::uint32_t> value = ctx.file.ReadHex(section, key, GetNumber(field, width));
  if (value && FitsWidth(*value, width)) SetNumber(field, width, *value);
  ctx.tags.push_back(tag);
  return true;
}

bool ReadAddressIfPresent(ImportContext& ctx, std::string_view section, std::string_view key,
                          std::uint8_t* field, std::int32_t tag) {
  if (!ctx.file.Has(section, key)) return false;
  // Always written back; with the field as the default, a failed read rewrites the same four
  // bytes.
  SetNumber(field, 4, ctx.file.ReadIP(section, key, GetNumber(field, 4)));
  ctx.tags.push_back(tag);
  return true;
}

void ImportKeys(ImportContext& ctx, std::span<const ScalarKey> keys) {
  for (const ScalarKey& key : keys) {
    const std::string_view section = Name(key.section);
    const std::string name = KeyName(key);
    std::uint8_t* field = Bytes(ctx.record, key.field);
    switch (key.form) {
      case Form::kText:
        ReadCharsIfPresent(ctx, section, name, field, key.field.size, key.max_chars, key.tag);
        break;
      // Both forms share a reader because ParseInteger accepts a sign and FitsWidth accepts either
      // the signed or the unsigned reading.
      case Form::kDecimal:
      case Form::kUnsigned:
        ReadNumberIfPresent(ctx, section, name, field, key.field.size, key.tag);
        break;
      case Form::kHex:
        ReadHexIfPresent(ctx, section, name, field, key.field.size, key.tag);
        break;
      case Form::kAddress:
        ReadAddressIfPresent(ctx, section, name, field, key.tag);
        break;
    }
  }
}

}  // namespace lv::core::cfg
