// The comma-separated items of one list value of the configuration file.
//
// Items are cut with NextToken. Once the items have run out, a further item
// is missing (not the last one again), and a missing or empty numeric item
// leaves its field as it is, so a short list changes only the fields it
// holds. A numeric item that is no number marks the list bad; the import
// then rejects the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace lv::core::cfg {

class ListItems {
 public:
  explicit ListItems(std::string text) : rest_(std::move(text)) {}

  // The next item, or nothing once the items have run out.
  std::optional<std::string> Next();

  // A decimal item (sign and 0x hex accepted) into a 1-, 2- or 4-byte
  // field. A value outside the field width keeps the field.
  void Number(std::uint8_t* field, std::size_t width);
  template <typename T>
  void Number(T& field) {
    Number(reinterpret_cast<std::uint8_t*>(&field), sizeof field);
  }
  // A "0x" hexadecimal item into a byte; an item that does not read keeps it.
  void HexByte(std::uint8_t& field);
  // A dotted address: empty or unparsable gives 255.255.255.255, and with
  // zero_as_none so does 0.0.0.0.
  void Address(std::uint8_t* field, bool zero_as_none);
  // A text of at most max_chars characters into a zero-filled field.
  void Text(std::uint8_t* field, std::size_t size, std::size_t max_chars);

  bool Bad() const { return bad_; }

 private:
  std::string rest_;
  bool ended_ = false;
  bool bad_ = false;
};

}  // namespace lv::core::cfg
