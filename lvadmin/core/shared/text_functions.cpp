/*
 * Small helpers for the views: cutting tokens, formatting spans of days, the port selection text,
 * turning a device time record into a system time and adding message-file columns to a list view.
 */
#include "lvadmin/core/shared/text_functions.h"

#include "lvadmin/core/devices/device_layouts.h"

namespace lv::core {

std::string NextToken(std::string& text, std::string_view delimiters) {
  std::size_t found = text.find_first_of(delimiters);
  if (found == std::string::npos) return text;
  std::string token = text.substr(0, found);
  text.erase(0, found + 1);
  return token;
}

std::string DurationText(double span_days) {
  if (span_days < 0) span_days = 0;
  auto days = static_cast<long long>(span_days);
  // Only the fraction of a day becomes seconds, truncated. For example, 1.5 days gives days 1 and
  // seconds 43200, so the text is "1:12:0:0"; no field is zero-padded.
  auto seconds = static_cast<long long>((span_days - static_cast<double>(days)) * 86400.0);
  return std::to_string(days) + ":" + std::to_string(seconds / 3600) + ":" +
         std::to_string((seconds / 60) % 60) + ":" + std::to_string(seconds % 60);
}

std::string PortSelectionText(const MessageTexts& texts, int selected_count, int first_port) {
  return std::to_string(selected_count) + " " + texts.GetDialogMessageText(602) + " " +
         std::to_string(first_port + 1);
}

void DeviceTimeToSystemTime(const std::uint8_t device_time[16], std::uint8_t system_time[16]) {
  std::memcpy(system_time, device_time, 16);
  // Only the year, month and day fields are changed; the other fields keep the device's values.
  // Device month 11 becomes 12, while device month 12 becomes 13 and is then replaced by 1.
  WriteLe16(system_time, static_cast<std::uint16_t>(ReadLe16(device_time) + 1900));
  std::uint16_t month = static_cast<std::uint16_t>(ReadLe16(device_time + 2) + 1);
  WriteLe16(system_time + 2, month >= 1 && month <= 12 ? month : 1);
  std::uint16_t day = ReadLe16(device_time + 6);
  WriteLe16(system_time + 6, day >= 1 && day <= 31 ? day : 1);
}

void AddListColumns(const MessageTexts& texts, const int* column_numbers, int count,
                    ListColumnSink& view) {
  for (int i = 0; i < count; ++i) {
    int number = column_numbers[i];
    view.AddColumn(texts.GetColumnStringText(number), texts.GetColumnWidth(number), 2);
  }
}

}  // namespace lv::core
