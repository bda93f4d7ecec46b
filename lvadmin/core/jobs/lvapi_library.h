// The device library of the running program: every method of the seam
// bound to its lvapi export. Arguments pass through unchanged, in the
// library's order.
#pragma once

#include "lvadmin/core/jobs/device_library.h"

namespace lv::core {

// Each override is a one-line forward to the dsc_ export of the same name. The class has no
// fields, so its wrappers keep no state between calls.
class LvapiLibrary : public DeviceLibrary {
 public:
  // Frame and handles.
  std::int32_t Attach(const _DS_INFO* info, std::int32_t* handle) override;
  // Takes only the handle, which is forwarded unchanged.
  std::int32_t Detach(std::int32_t h) override;
  // Fills a _DS_INFO owned by the caller; only the pointer is passed on.
  std::int32_t GetDSINFO(std::int32_t h, _DS_INFO* info) override;
  // The callback and its 32-bit user value are forwarded together for the given handle.
  std::int32_t LibSetProc(std::int32_t h, DSC_PROGRESS_PROC proc, std::int32_t user) override;
  // The timeout is given in milliseconds and set per handle.
  std::int32_t LibSetUpgTimeout(std::int32_t h, std::int32_t ms) override;

  // Queries (UDP, no session).
  std::int32_t Locate(std::int32_t h, std::int32_t a) override;
  // Writes into a caller buffer; no length goes with the pointer.
  std::int32_t GetName(std::int32_t h, char* a) override;
  std::int32_t GetFsInfo(std::int32_t h, void* a) override;
  // Same shape as GetNetstat_ex, one int32 out and one untyped buffer; the two differ only in the
  // export they reach.
  std::int32_t GetNetstat(std::int32_t h, std::int32_t a, std::int32_t* b, void* c) override;
  std::int32_t GetNetstat_ex(std::int32_t h, std::int32_t a, std::int32_t* b, void* c) override;
  std::int32_t GetKernelInfo(std::int32_t h, void* a) override;
  std::int32_t GetConsole(std::int32_t h, std::int32_t* a) override;
  std::int32_t GetTime(std::int32_t h, void* a) override;
  std::int32_t GetTimeServer(std::int32_t h, char* a) override;
  // Two int32 outs, matching the two int32 values that SetTimeZone takes.
  std::int32_t GetTimeZone(std::int32_t h, std::int32_t* a, std::int32_t* b) override;
  // The value is selected by a and returned as a uint32, the same type that SetNetmask, SetGateway
  // and SetIP take.
  std::int32_t GetNetmask(std::int32_t h, std::int32_t a, std::uint32_t* b) override;
  std::int32_t GetGateway(std::int32_t h, std::int32_t a, std::uint32_t* b) override;
  std::int32_t GetIPConfig(std::int32_t h, std::int32_t a, std::int32_t* b) override;
  std::int32_t GetIPLocation(std::int32_t h, std::int32_t a, void* b) override;
  std::int32_t GetIfConfig(std::int32_t h, std::int32_t a, std::int32_t* b, void* c) override;
  // Two uint32 outs, mirrored by the two values of SetDNS.
  std::int32_t GetDNS(std::int32_t h, std::int32_t a, std::uint32_t* b, std::uint32_t* c) override;
  std::int32_t GetSNMP(std::int32_t h, void* a) override;
  std::int32_t GetMailAlert(std::int32_t h, void* a) override;
  // Three uint16 outs, while SetAlert takes a single untyped block that the session group casts to
  // uint16.
  std::int32_t GetAlert(std::int32_t h, std::uint16_t* a, std::uint16_t* b, std::uint16_t* c) override;
  // Reads into an untyped buffer, while SetSerialIOCtl writes two separate byte values.
  std::int32_t GetSerialIOCtl(std::int32_t h, std::int32_t a, std::int32_t b, void* c) override;
  std::int32_t GetSerialFIFO(std::int32_t h, std::int32_t a, std::int32_t b, std::uint8_t* c) override;
  std::int32_t GetSerialInterface(std::int32_t h, std::int32_t a, std::int32_t b, std::uint8_t* c) override;
  std::int32_t GetSerialLineStatus(std::int32_t h, std::int32_t a, std::uint8_t* b) override;
  std::int32_t GetSerialDataCount(std::int32_t h, std::int32_t a, void* b) override;
  std::int32_t GetSerialPortName(std::int32_t h, std::int32_t a, char* b) override;
  std::int32_t GetOpMode(std::int32_t h, std::int32_t a, std::int32_t* b) override;
  std::int32_t GetDataPacking(std::int32_t h, std::int32_t a, void* b) override;
  // Reads a uint16, while SetInactivityTime takes an int32; the same holds for GetTCPAliveTime and
  // SetTCPAlive.
  std::int32_t GetInactivityTime(std::int32_t h, std::int32_t a, std::uint16_t* b) override;
  std::int32_t GetTCPAliveTime(std::int32_t h, std::int32_t a, std::uint16_t* b) override;
  // Reads a uint8, while SetDriverMode takes an untyped block that is cast to uint8 on the way
  // out.
  std::int32_t GetDriverMode(std::int32_t h, std::int32_t a, std::uint8_t* b) override;
  std::int32_t GetTCPServerMode(std::int32_t h, std::int32_t a, void* b) override;
  std::int32_t GetTCPClientMode(std::int32_t h, std::int32_t a, void* b) override;
  std::int32_t GetUDPMode(std::int32_t h, std::int32_t a, void* b) override;
  // Returns an int32 beside the buffer; SetIPFilter passes only a buffer.
  std::int32_t GetIPFilter(std::int32_t h, std::int32_t a, std::int32_t* b, void* c) override;
  std::int32_t GetPortAlert(std::int32_t h, std::int32_t a, std::uint32_t* b) override;
  // A single int32 out, with no index argument.
  std::int32_t GetMaxDIO(std::int32_t h, std::int32_t* a) override;
  // The DIO readers take two int32 selectors and an int32 out; their setters take a const int32
  // pointer in the same place.
  std::int32_t GetDIOMode(std::int32_t h, std::int32_t a, std::int32_t b, std::int32_t* c) override;
  std::int32_t GetDIOState(std::int32_t h, std::int32_t a, std::int32_t b, std::int32_t* c) override;

  // Session and settings (TCP, after a login).
  std::int32_t Login(std::int32_t h, const char* a) override;
  // Takes only the handle, as do SaveAndRestart and ClearLog.
  std::int32_t Logout(std::int32_t h) override;
  std::int32_t SaveAndRestart(std::int32_t h) override;
  // Two caller buffers are filled; SetMailAcount sends back two strings of the same kind.
  std::int32_t RetriveMailAcount(std::int32_t h, char* a, char* b) override;
  std::int32_t SetName(std::int32_t h, const char* a) override;
  std::int32_t SetPassword(std::int32_t h, const char* a) override;
  std::int32_t SetConsole(std::int32_t h, std::int32_t a) override;
  std::int32_t SetTime(std::int32_t h, const void* a) override;
  std::int32_t SetTimeServer(std::int32_t h, const char* a) override;
  std::int32_t SetTimeZone(std::int32_t h, std::int32_t a, std::int32_t b) override;
  std::int32_t SetIP(std::int32_t h, std::int32_t a, std::uint32_t b) override;
  std::int32_t SetNetmask(std::int32_t h, std::int32_t a, std::uint32_t b) override;
  std::int32_t SetGateway(std::int32_t h, std::int32_t a, std::uint32_t b) override;
  std::int32_t SetIPConfig(std::int32_t h, std::int32_t a, std::int32_t b) override;
  std::int32_t SetIPLocation(std::int32_t h, std::int32_t a, const void* b) override;
  std::int32_t SetDNS(std::int32_t h, std::int32_t a, std::uint32_t b, std::uint32_t c) override;
  std::int32_t SetSNMP(std::int32_t h, const void* a) override;
  std::int32_t SetMailAlert(std::int32_t h, const void* a) override;
  std::int32_t SetAlert(std::int32_t h, const void* a) override;
  // The last two arguments are passed by value as bytes, not through a pointer.
  std::int32_t SetSerialIOCtl(std::int32_t h, std::int32_t a, std::int32_t b, std::uint8_t c, std::uint8_t d) override;
  std::int32_t SetSerialFIFO(std::int32_t h, std::int32_t a, std::int32_t b) override;
  std::int32_t SetSerialInterface(std::int32_t h, std::int32_t a, std::int32_t b) override;
  std::int32_t SetSerialPortName(std::int32_t h, std::int32_t a, const char* b) override;
  std::int32_t SetOPMode(std::int32_t h, std::int32_t a, std::int32_t b) override;
  std::int32_t SetDataPacking(std::int32_t h, std::int32_t a, const void* b) override;
  std::int32_t SetInactivityTime(std::int32_t h, std::int32_t a, std::int32_t b) override;
  std::int32_t SetTCPAlive(std::int32_t h, std::int32_t a, std::int32_t b) override;
  std::int32_t SetDriverMode(std::int32_t h, std::int32_t a, const void* b) override;
  std::int32_t SetTCPSvrMode(std::int32_t h, std::int32_t a, const void* b) override;
  std::int32_t SetTCPCliMode(std::int32_t h, std::int32_t a, const void* b) override;
  std::int32_t SetUDPMode(std::int32_t h, std::int32_t a, const void* b) override;
  std::int32_t SetIPFilter(std::int32_t h, std::int32_t a, const void* b) override;
  std::int32_t SetPortAlert(std::int32_t h, std::int32_t a, const void* b) override;
  std::int32_t SetMailAcount(std::int32_t h, const char* a, const char* b) override;
  std::int32_t SetDIOMode(std::int32_t h, std::int32_t a, std::int32_t b, const std::int32_t* c) override;
  std::int32_t SetDIOState(std::int32_t h, std::int32_t a, std::int32_t b, const std::int32_t* c) override;
  std::int32_t ClearLog(std::int32_t h) override;

  // Uploads and downloads (TCP, after a login).
  std::int32_t Upgrade(std::int32_t h, const char* path) override;
  // Takes a path only; Upgrade_WebKernel also takes a read-only fs_info block.
  std::int32_t UpgradeFile(std::int32_t h, const char* path) override;
  std::int32_t Upgrade_WebKernel(std::int32_t h, const char* path, const void* fs_info) override;
  // size goes in with the buffer, and total is written back through its pointer.
  std::int32_t RecvLog(std::int32_t h, void* buffer, std::int32_t size, std::int32_t* total) override;
};

}  // namespace lv::core
