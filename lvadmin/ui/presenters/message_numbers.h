// The numbers of the texts the windows show in message boxes: notices and
// confirmations (section "Misc Message", 101..116) and errors (section
// "Error Message", 200..232), and the words they build their texts from
// (section "Tag String"). One name per number, for every window; the
// numbers of the logs' entries are in lvadmin/core/logs/log_entry_format.h.
#pragma once

#include "lvadmin/core/logs/log_entry_format.h"
#include "lvadmin/core/logs/log_file.h"

namespace lv::ui {

// "Tag String"
inline constexpr int kTagCom = 51;            // "COM"
inline constexpr int kTagInUse = 52;          // "in use"
inline constexpr int kTagCurrent = 53;        // "current"
inline constexpr int kTagAssigned = 54;       // "assigned"
inline constexpr int kTagComDisabled = 55;    // "(Disabled)"
inline constexpr int kTagOk = 56;             // "OK"
inline constexpr int kTagHiPerformance = 60;
inline constexpr int kTagClassical = 61;
inline constexpr int kTagEnable = 62;
inline constexpr int kTagDisable = 63;
inline constexpr int kTagAlive = 70;
inline constexpr int kTagNotAlive = 71;
inline constexpr int kTagModules = 75;        // "Lorvane Module(s)"
inline constexpr int kTagPorts = 76;          // "Port(s)"
inline constexpr int kTagPort = 77;           // "Port"
inline constexpr int kTagRunning = 78;
inline constexpr int kTagStopped = 79;
inline constexpr int kTagFirstFunction = 82;  // "Configuration", then the other functions

// "Misc Message"
inline constexpr int kMiscApplyQuestion = 101;
inline constexpr int kMiscDiscardQuestion = 102;
inline constexpr int kMiscComExportOk = 104;
inline constexpr int kMiscComImportOk = 105;
inline constexpr int kMiscExportOk = 106;           // built-in
inline constexpr int kMiscImportOk = 107;           // built-in
inline constexpr int kMiscAskClearLog = 108;        // "Do you want to clear log?"
inline constexpr int kMiscUnlockOk = 109;
inline constexpr int kMiscComApplied = 110;
inline constexpr int kMiscComPortsLoaded = 111;
inline constexpr int kMiscSeveralDevices = 112;
inline constexpr int kMiscClearLogOk = 113;         // "Clear Log OK."
inline constexpr int kMiscSaveBeforeClear = 115;
inline constexpr int kMiscConfigApplied = 116;      // built-in

// "Error Message"
inline constexpr int kErrSameIpAbort = 200;         // already in the target list
inline constexpr int kErrComDuplicated = 201;
inline constexpr int kErrFileFormat = 202;          // built-in for Import
inline constexpr int kErrUnlockFail = 203;
inline constexpr int kErrInvalidIpAddress = 204;
inline constexpr int kErrComLimit = 205;            // not enough free COM numbers
inline constexpr int kErrComUnchanged = 206;
inline constexpr int kErrComDisabled = 207;
inline constexpr int kErrNothingSelected = 208;
inline constexpr int kErrPasswordsDiffer = 209;
inline constexpr int kMsgDifferentInterfaces = 210;
inline constexpr int kErrLocked = 211;
inline constexpr int kErrNoMonitorItem = 213;       // read from the built-in table
inline constexpr int kErrZur32 = 214;
inline constexpr int kErrLocateFailed = 217;
inline constexpr int kErrLoadLog = 218;             // "Load Log failed."
inline constexpr int kErrClearLog = 219;            // "Clear Log failed."
inline constexpr int kErrSameIpSelected = 220;      // two ticked rows share an address
inline constexpr int kErrOneDevice = 221;
inline constexpr int kErrSameModel = 222;           // "Please select the same Lorvane Model."
inline constexpr int kErrCfgNotForModel = 223;      // built-in for Import
inline constexpr int kErrLoadConfigFail = 224;
inline constexpr int kErrProcessAbort = 225;
inline constexpr int kErrNotFound = 226;
inline constexpr int kErrSetConfigFail = 227;
inline constexpr int kErrInvalidPort = 228;         // "Port number is invalid."
inline constexpr int kErrInvalidSettings = 229;
inline constexpr int kErrFailToLoadFile = 230;
inline constexpr int kMsgDuplicateIps = 231;

// The logs' entries, by the names the windows use.
using core::kMsgConfigChanged;
using core::kMsgFirmwareUpdated;
using core::kMsgFoundDevices;
using core::kMsgIpChanged;
using core::kMsgLoadConfigFail;
using core::kMsgMonitorStarted;
using core::kMsgMonitorStopped;
using core::kMsgPortMonitorStarted;
using core::kMsgPortMonitorStopped;
using core::kMsgProcessFail;
using core::kMsgUnlockFail;
using core::kMsgUnlockOk;

}  // namespace lv::ui
