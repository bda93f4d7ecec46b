// The numbers of the texts the windows show in message boxes: notices and
// confirmations (section "Misc Message", 101..116) and errors (section
// "Error Message", 200..232). One name per number, for every window; the
// numbers of the logs' entries are in lvadmin/core/logs/log_entry_format.h.
#pragma once

#include "lvadmin/core/logs/log_entry_format.h"
#include "lvadmin/core/logs/log_file.h"

namespace lv::ui {

// "Misc Message"
inline constexpr int kMiscAskClearLog = 108;        // "Do you want to clear log?"
inline constexpr int kMiscUnlockOk = 109;
inline constexpr int kMiscComPortsLoaded = 111;
inline constexpr int kMiscSeveralDevices = 112;
inline constexpr int kMiscClearLogOk = 113;         // "Clear Log OK."
inline constexpr int kMiscSaveBeforeClear = 115;

// "Error Message"
inline constexpr int kErrSameIpAbort = 200;         // already in the target list
inline constexpr int kErrUnlockFail = 203;
inline constexpr int kErrInvalidIpAddress = 204;
inline constexpr int kErrComLimit = 205;            // not enough free COM numbers
inline constexpr int kErrNothingSelected = 208;
inline constexpr int kErrPasswordsDiffer = 209;
inline constexpr int kMsgDifferentInterfaces = 210;
inline constexpr int kErrLocked = 211;
inline constexpr int kErrNoMonitorItem = 213;       // read from the built-in table
inline constexpr int kErrLocateFailed = 217;
inline constexpr int kErrLoadLog = 218;             // "Load Log failed."
inline constexpr int kErrClearLog = 219;            // "Clear Log failed."
inline constexpr int kErrSameIpSelected = 220;      // two ticked rows share an address
inline constexpr int kErrOneDevice = 221;
inline constexpr int kErrLoadConfigFail = 224;
inline constexpr int kErrProcessAbort = 225;
inline constexpr int kErrNotFound = 226;
inline constexpr int kErrInvalidPort = 228;         // "Port number is invalid."
inline constexpr int kErrInvalidSettings = 229;
inline constexpr int kMsgDuplicateIps = 231;

// The logs' entries, by the names the windows use.
using core::kMsgFoundDevices;
using core::kMsgLoadConfigFail;
using core::kMsgMonitorStarted;
using core::kMsgMonitorStopped;
using core::kMsgPortMonitorStarted;
using core::kMsgPortMonitorStopped;
using core::kMsgProcessFail;
using core::kMsgUnlockFail;
using core::kMsgUnlockOk;

}  // namespace lv::ui
