/*
 * A message-log entry is turned into its display text here. An entry worded by its caller is
 * returned as it is. Otherwise the number's message text is looked up and followed by a blank and
 * the detail that number carries: the device, a count, a failed command's code and result, or a
 * COM port's address, port and number.
 */
#include "lvadmin/core/logs/log_entry_format.h"

#include <cstdio>

#include "lvadmin/core/devices/model_table.h"
#include "lvadmin/core/shared/address_text.h"

namespace lv::core {
namespace {

constexpr int kTagPort = 80;

// Model name and MAC: "LV-7210S (00:11:22:33:44:55)".
std::string DeviceText(const _DS_INFO& device) {
  return ModelName(device.dev_id, device.dev_type) + " (" + MacText(device.mac) + ")";
}

std::string CommandFailText(const DsMessageEntry& entry) {
  // 48 bytes hold ",cmd=" with eight hex digits, ",ret=" and any signed 32-bit value, for example
  // ",cmd=1A,ret=-3".
  char figures[48];
  // The result is printed as signed, so a negative library result keeps its minus sign.
  std::snprintf(figures, sizeof figures, ",cmd=%02X,ret=%d", entry.arg[1],
                static_cast<std::int32_t>(entry.arg[2]));
  return DeviceText(entry.device) + figures;
}

std::string ComPortText(const DsMessageEntry& entry, const MessageTexts& texts) {
  // The port is widened before adding 1, so 0xFFFFFFFF does not wrap to 0; a port index of 0 is
  // shown as 1.
  return IpText(entry.arg[0], true) + "," + texts.GetTagStringText(kTagPort) +
         std::to_string(static_cast<std::uint64_t>(entry.arg[1]) + 1) + ",COM" +
         std::to_string(entry.arg[2]);
}

bool NamesDevice(int number) {
  // True for 1004-1008, 1017 and 1018.
  return (number >= kMsgUnlockFail && number <= kMsgIpChanged) || number == kMsgLoadConfigFail ||
         number == kMsgProcessFail;
}

}  // namespace

std::string FormatLogEntry(const DsMessageEntry& entry, const MessageTexts& texts) {
  if (!entry.text.empty()) return entry.text;
  const int number = entry.number;
  // Known numbers are 1002-1018, 1023 and 1024; 1001 itself and every other number get 1001's
  // text.
  const bool known = (number > kMsgNoText && number <= kMsgProcessFail) || number == kMsgImportIpLeftOut ||
                     number == kMsgSearchLimit;
  if (!known) return texts.GetLogMessageText(kMsgNoText);
  std::string added;
  if (number == kMsgCommandFail) {
    added = CommandFailText(entry);
  } else if (number == kMsgFoundDevices || number == kMsgImportIpLeftOut || number == kMsgSearchLimit) {
    added = std::to_string(entry.arg[0]);
  } else if (number == kMsgComPortAdded || number == kMsgComPortDeleted) {
    added = ComPortText(entry, texts);
  } else if (NamesDevice(number)) {
    added = DeviceText(entry.device);
  }
  std::string text = texts.GetLogMessageText(number);
  // With no detail (1011-1016) the text has no trailing blank.
  return added.empty() ? text : text + " " + added;
}

}  // namespace lv::core
