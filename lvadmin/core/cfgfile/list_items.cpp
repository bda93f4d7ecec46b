/*
 * Splits a list value into comma-separated items and writes each item into a record field; a
 * missing item keeps its field, and only a Number item that is no integer marks the list bad.
 */
#include "lvadmin/core/cfgfile/list_items.h"

#include <algorithm>
#include <cstring>

#include "lvadmin/core/cfgfile/cfg_numbers.h"
#include "lvadmin/core/cfgfile/record_fields.h"
#include "lvadmin/core/shared/address_text.h"
#include "lvadmin/core/shared/text_functions.h"
#include "platform/ini/ini_text.h"

namespace lv::core::cfg {

std::optional<std::string> ListItems::Next() {
  // Once the last item is handed out, every later call gives nothing: reading "1,2" as three items
  // leaves the third field unchanged.
  if (ended_) return std::nullopt;
  // Without a delimiter NextToken hands out the whole rest and keeps it, so
  // this is the last item.
  if (rest_.find(',') == std::string::npos) ended_ = true;
  return NextToken(rest_, ",");
}

void ListItems::Number(std::uint8_t* field, std::size_t width) {
  std::optional<std::string> item = Next();
  // A blank item keeps the field and does not mark the list bad.
  if (!item || lv::ini::TrimBlanks(*item).empty()) return;
  std::optional<std::int64_t> value = ParseInteger(*item);
  if (!value) {
    bad_ = true;
    return;
  }
  // A value outside the width also keeps the field, but it does not mark the list bad.
  if (FitsWidth(*value, width)) SetNumber(field, width, static_cast<std::uint32_t>(*value));
}

void ListItems::HexByte(std::uint8_t& field) {
  std::optional<std::string> item = Next();
  if (!item) return;
  std::optional<std::uint32_t> value = ParseHex(*item);
  // Here an item that does not read, or one above 0xFF, keeps the field without marking the list
  // bad.
  if (value && *value <= 0xFF) field = static_cast<std::uint8_t>(*value);
}

void ListItems::Address(std::uint8_t* field, bool zero_as_none) {
  std::optional<std::string> item = Next();
  if (!item) return;
  const std::uint32_t address = IpFromText(*item, zero_as_none);
  // Stored in native (little-endian) byte order, which matches GetNumber.
  std::memcpy(field, &address, 4);
}

void ListItems::Text(std::uint8_t* field, std::size_t size, std::size_t max_chars) {
  std::optional<std::string> item = Next();
  if (!item) return;
  // An item that is present but empty still clears the field to zeros.
  std::memset(field, 0, size);
  std::memcpy(field, item->data(), std::min({item->size(), max_chars, size - 1}));
}

}  // namespace lv::core::cfg
