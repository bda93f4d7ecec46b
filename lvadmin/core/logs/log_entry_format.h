// The entries of the message log and their text: the message text of the
// entry's number (message file section "LogMessage"), a blank and what the
// number adds.
#pragma once

#include <cstdint>
#include <string>

#include "lvadmin/core/logs/log_view.h"
#include "lvadmin/core/texts/message_texts.h"
#include "lvapi/lvapi.h"

namespace lv::core {

inline constexpr int kMsgNoText = 1001;        // "NULL": a number without a format
inline constexpr int kMsgCommandFail = 1002;   // device, operation code, result
inline constexpr int kMsgFoundDevices = 1003;  // number found
inline constexpr int kMsgUnlockFail = 1004;    // 1004..1008: device
inline constexpr int kMsgUnlockOk = 1005;
inline constexpr int kMsgConfigChanged = 1006;
inline constexpr int kMsgFirmwareUpdated = 1007;
inline constexpr int kMsgIpChanged = 1008;
inline constexpr int kMsgComPortAdded = 1009;    // address, port index from 0, COM number
inline constexpr int kMsgComPortDeleted = 1010;  // as 1009
inline constexpr int kMsgMonitorStarted = 1011;  // 1011..1016: nothing added
inline constexpr int kMsgMonitorStopped = 1012;
inline constexpr int kMsgPortMonitorStarted = 1013;
inline constexpr int kMsgPortMonitorStopped = 1014;
inline constexpr int kMsgIpMonitorStarted = 1015;
inline constexpr int kMsgIpMonitorStopped = 1016;
inline constexpr int kMsgLoadConfigFail = 1017;  // device
inline constexpr int kMsgProcessFail = 1018;     // device
// An import into several devices left the file's IP address out: number of
// devices.
inline constexpr int kMsgImportIpLeftOut = 1023;
// A search stopped at the most results one search keeps: that number.
inline constexpr int kMsgSearchLimit = 1024;

struct DsMessageEntry {
  std::uint32_t sequence = 0;
  LogClock::time_point time;
  std::int32_t number = 0;
  // The device of the numbers that name one, as it was when the entry was
  // added (a copy: the entry outlives any change of the record).
  _DS_INFO device{};
  std::uint32_t arg[3] = {};
  // An entry of its own wording (no number): the whole text.
  std::string text;
};

std::string FormatLogEntry(const DsMessageEntry& entry, const MessageTexts& texts);

}  // namespace lv::core
