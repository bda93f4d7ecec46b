// Operation codes: one 32-bit number per device operation.
//
// Bit 31 set: a write, login or file operation whose values come from the
// work record; clear: a read into the device's own record, a locate or an
// internal operation. Codes with bit 11 (0x800) set skip the address
// refresh before they run.
#pragma once

#include <cstdint>

#include "lvadmin/core/devlist/device_jobs.h"

namespace lv::core::op {

inline constexpr std::uint32_t kWriteBit = 0x80000000u;
inline constexpr std::uint32_t kNoRefreshBit = 0x800u;

// Reads.
inline constexpr std::uint32_t kLocate = 0x02;
inline constexpr std::uint32_t kGetName = 0x10;
inline constexpr std::uint32_t kGetFsInfo = 0x11;
inline constexpr std::uint32_t kGetNetstat = 0x14;
inline constexpr std::uint32_t kGetKernelInfo = 0x16;
inline constexpr std::uint32_t kGetConsole = 0x19;
inline constexpr std::uint32_t kGetTime = 0x1a;
inline constexpr std::uint32_t kGetTimeServer = 0x1b;
inline constexpr std::uint32_t kGetTimeZone = 0x1c;
inline constexpr std::uint32_t kGetNetmask = 0x22;
inline constexpr std::uint32_t kGetGateway = 0x23;
inline constexpr std::uint32_t kGetIpConfig = 0x24;
inline constexpr std::uint32_t kGetIpLocation = 0x25;
inline constexpr std::uint32_t kGetIfConfig = 0x26;
inline constexpr std::uint32_t kGetDns = 0x27;
inline constexpr std::uint32_t kGetSnmp = 0x28;
inline constexpr std::uint32_t kGetMailAlert = 0x29;
inline constexpr std::uint32_t kGetSerialIoCtl = 0x31;
inline constexpr std::uint32_t kGetSerialFifo = 0x32;
inline constexpr std::uint32_t kGetSerialInterface = 0x34;
inline constexpr std::uint32_t kGetLineStatus = 0x35;
inline constexpr std::uint32_t kGetDataCount = 0x36;
inline constexpr std::uint32_t kGetPortName = 0x37;
inline constexpr std::uint32_t kGetOpMode = 0x41;
inline constexpr std::uint32_t kGetDataPacking = 0x42;
inline constexpr std::uint32_t kGetInactivity = 0x44;
inline constexpr std::uint32_t kGetTcpAlive = 0x45;
inline constexpr std::uint32_t kGetDriverMode = 0x46;
inline constexpr std::uint32_t kGetTcpServer = 0x47;
inline constexpr std::uint32_t kGetTcpClient = 0x48;
inline constexpr std::uint32_t kGetUdpMode = 0x49;
inline constexpr std::uint32_t kGetIpFilter = 0x51;
inline constexpr std::uint32_t kGetAlert = 0x52;
inline constexpr std::uint32_t kGetPortAlert = 0x53;
inline constexpr std::uint32_t kGetMaxDio = 0x61;
inline constexpr std::uint32_t kGetDioMode = 0x62;
inline constexpr std::uint32_t kGetDioState = 0x63;
inline constexpr std::uint32_t kGetMailAccount = 0x80000061;

// Login, restart, files and the device log.
inline constexpr std::uint32_t kLogin = 0x80000001;          // text: password (none: the record's)
inline constexpr std::uint32_t kSaveAndRestart = 0x80000002;
inline constexpr std::uint32_t kUpgrade = 0x80000005;        // text: firmware file path
inline constexpr std::uint32_t kUpgradeWeb = 0x80000006;     // text: web file path
inline constexpr std::uint32_t kReadLog = 0x8000000d;
inline constexpr std::uint32_t kClearLog = 0x80000054;
inline constexpr std::uint32_t kUpgradeWebKernel = 0x80000801;  // text: image path
inline constexpr std::uint32_t kLogout = 0x800000f1;

// Writes (values from the work record).
inline constexpr std::uint32_t kSetName = 0x80000010;
inline constexpr std::uint32_t kSetPassword = 0x80000011;
inline constexpr std::uint32_t kSetConsole = 0x80000019;
inline constexpr std::uint32_t kSetTime = 0x8000001a;
inline constexpr std::uint32_t kSetTimeServer = 0x8000001b;
inline constexpr std::uint32_t kSetTimeZone = 0x8000001c;
inline constexpr std::uint32_t kSetIp = 0x80000021;
inline constexpr std::uint32_t kSetNetmask = 0x80000022;
inline constexpr std::uint32_t kSetGateway = 0x80000023;
inline constexpr std::uint32_t kSetIpConfig = 0x80000024;
inline constexpr std::uint32_t kSetIpLocation = 0x80000025;
inline constexpr std::uint32_t kSetDns = 0x80000027;
inline constexpr std::uint32_t kSetSnmp = 0x80000028;
inline constexpr std::uint32_t kSetMailAlert = 0x80000029;
inline constexpr std::uint32_t kSetSerialIoCtl = 0x80000031;
inline constexpr std::uint32_t kSetSerialFifo = 0x80000032;
inline constexpr std::uint32_t kSetSerialInterface = 0x80000034;
inline constexpr std::uint32_t kSetPortName = 0x80000037;
inline constexpr std::uint32_t kSetOpMode = 0x80000041;
inline constexpr std::uint32_t kSetDataPacking = 0x80000042;
inline constexpr std::uint32_t kSetInactivity = 0x80000044;
inline constexpr std::uint32_t kSetTcpAlive = 0x80000045;
inline constexpr std::uint32_t kSetDriverMode = 0x80000046;
inline constexpr std::uint32_t kSetTcpServer = 0x80000047;
inline constexpr std::uint32_t kSetTcpClient = 0x80000048;
inline constexpr std::uint32_t kSetUdpMode = 0x80000049;
inline constexpr std::uint32_t kSetIpFilter = 0x80000051;
inline constexpr std::uint32_t kSetAlert = 0x80000052;
inline constexpr std::uint32_t kSetPortAlert = 0x80000053;
inline constexpr std::uint32_t kSetMailAccount = 0x80000060;
inline constexpr std::uint32_t kSetDioMode = 0x80000062;
inline constexpr std::uint32_t kSetDioState = 0x80000063;

// Internal.
inline constexpr std::uint32_t kAttach = kOpAttach;  // arg1 new address; text: new password
inline constexpr std::uint32_t kDetach = kOpDetach;
inline constexpr std::uint32_t kRegisterProgress = kOpRegisterProgress;
inline constexpr std::uint32_t kStartMonitor = 0x8f4;
inline constexpr std::uint32_t kStopMonitor = 0x8f5;
inline constexpr std::uint32_t kStartPortMonitor = 0x8f6;
inline constexpr std::uint32_t kStopPortMonitor = 0x8f7;

// The result of a job cancelled before it ran, or stopped through the
// progress callback.
inline constexpr std::int32_t kCancelled = -4;

}  // namespace lv::core::op
