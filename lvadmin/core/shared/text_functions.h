// Small text helpers shared by the views, dialogs and file readers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lvadmin/core/texts/message_texts.h"

namespace lv::core {

// Cuts the text before its first delimiter character: the token is what
// precedes it and the text loses the token and the delimiter. Without a
// delimiter the token is the whole text and the text stays as it is.
std::string NextToken(std::string& text, std::string_view delimiters);

// "days:hours:minutes:seconds" of a span in days (whole days plus fraction).
std::string DurationText(double span_days);

// "<count> Port(s) Selected. 1st port is Port <first + 1>".
std::string PortSelectionText(const MessageTexts& texts, int selected_count, int first_port);

// The device's time record (year - 1900, month from 0) as a system time
// (16 bytes, eight little-endian 16-bit fields); a month outside 1..12 or a
// day outside 1..31 becomes 1.
void DeviceTimeToSystemTime(const std::uint8_t device_time[16], std::uint8_t system_time[16]);

// A list view the columns are added to; the UI implements it.
class ListColumnSink {
 public:
  virtual ~ListColumnSink() = default;
  virtual void AddColumn(const std::string& caption, int width, int tag) = 0;
};

// Adds one column per number: its caption and width from the message file,
// tag 2.
void AddListColumns(const MessageTexts& texts, const int* column_numbers, int count,
                    ListColumnSink& view);

}  // namespace lv::core
