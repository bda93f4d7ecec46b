// The device-control library as the device workers see it: one method per
// library function the operation table calls, with the library's own
// arguments and result codes.
//
// Every method has a default body that reports the function as not bound
// (kLibraryUnbound, through Unbound()), never a success. The real adapter
// (lvapi_library.h) overrides the functions the library it is built with
// exports; tests override Unbound() and the calls they script.
#pragma once

#include <cstdint>

#include "lvapi/lvapi.h"

namespace lv::core {

// Result of a library function this build does not reach. Distinct from
// every result code the library itself returns.
inline constexpr std::int32_t kLibraryUnbound = -100;

// Each virtual has a body that only forwards its dsc_ name to U, so a derived class overrides just
// the functions it reaches. Every other call yields whatever Unbound returns, which is
// kLibraryUnbound unless a test overrides it. No default body reads or writes its arguments, so
// pointers passed to an unbound function, null or not, are never touched.
class DeviceLibrary {
 public:
  // Virtual, so a derived adapter held or deleted through a DeviceLibrary pointer, such as the
  // shared_ptr DeviceJobs keeps in its worker environment, runs its own destructor.
  virtual ~DeviceLibrary() = default;

  // --- Frame and handles ---------------------------------------------------
  virtual std::int32_t Attach(const _DS_INFO*, std::int32_t*) { return U("dsc_Attach"); }
  // The name passed on is "dsc_" followed by the method's own name, spelling and case kept exactly
  // (GetOpMode but SetOPMode, RetriveMailAcount, SetMailAcount), so a test that matches names
  // inside Unbound must use these same strings.
  virtual std::int32_t Detach(std::int32_t) { return U("dsc_Detach"); }
  virtual std::int32_t GetDSINFO(std::int32_t, _DS_INFO*) { return U("dsc_GetDSINFO"); }
  // An override must repeat these parameter types exactly, const included. A list that differs in
  // any type declares a new function, and the base default keeps answering calls made through
  // DeviceLibrary. Marking overrides with override makes the compiler reject such a mismatch.
  virtual std::int32_t LibSetProc(std::int32_t, DSC_PROGRESS_PROC, std::int32_t) { return U("dsc_LibSetProc"); }
  virtual std::int32_t LibSetUpgTimeout(std::int32_t, std::int32_t) { return U("dsc_LibSetUpgTimeout"); }

  // --- Queries ------------------------------------------------------------
  virtual std::int32_t Locate(std::int32_t, std::int32_t) { return U("dsc_Locate"); }
  // The query methods take writable pointers while the setters take const ones, so a fake fills
  // results only in query overrides and cannot write into a setter's buffer without a cast.
  virtual std::int32_t GetName(std::int32_t, char*) { return U("dsc_GetName"); }
  virtual std::int32_t GetFsInfo(std::int32_t, void*) { return U("dsc_GetFsInfo"); }
  // GetNetstat and GetNetstat_ex have identical parameter lists but are separate virtuals passing
  // separate names, so scripting one leaves the other unbound.
  virtual std::int32_t GetNetstat(std::int32_t, std::int32_t, std::int32_t*, void*) { return U("dsc_GetNetstat"); }
  virtual std::int32_t GetNetstat_ex(std::int32_t, std::int32_t, std::int32_t*, void*) { return U("dsc_GetNetstat_ex"); }
  // The void* buffers carry no length in these signatures, so an override must know how large the
  // buffer its caller passes is before writing into it.
  virtual std::int32_t GetKernelInfo(std::int32_t, void*) { return U("dsc_GetKernelInfo"); }
  virtual std::int32_t GetConsole(std::int32_t, std::int32_t*) { return U("dsc_GetConsole"); }
  virtual std::int32_t GetTime(std::int32_t, void*) { return U("dsc_GetTime"); }
  virtual std::int32_t GetTimeServer(std::int32_t, char*) { return U("dsc_GetTimeServer"); }
  virtual std::int32_t GetTimeZone(std::int32_t, std::int32_t*, std::int32_t*) { return U("dsc_GetTimeZone"); }
  virtual std::int32_t GetNetmask(std::int32_t, std::int32_t, std::uint32_t*) { return U("dsc_GetNetmask"); }
  virtual std::int32_t GetGateway(std::int32_t, std::int32_t, std::uint32_t*) { return U("dsc_GetGateway"); }
  virtual std::int32_t GetIPConfig(std::int32_t, std::int32_t, std::int32_t*) { return U("dsc_GetIPConfig"); }
  virtual std::int32_t GetIPLocation(std::int32_t, std::int32_t, void*) { return U("dsc_GetIPLocation"); }
  virtual std::int32_t GetIfConfig(std::int32_t, std::int32_t, std::int32_t*, void*) { return U("dsc_GetIfConfig"); }
  virtual std::int32_t GetDNS(std::int32_t, std::int32_t, std::uint32_t*, std::uint32_t*) { return U("dsc_GetDNS"); }
  virtual std::int32_t GetSNMP(std::int32_t, void*) { return U("dsc_GetSNMP"); }
  virtual std::int32_t GetMailAlert(std::int32_t, void*) { return U("dsc_GetMailAlert"); }
  // An unbound default leaves all three outputs as they were, so a caller that ignores the result
  // reads whatever it held before the call.
  virtual std::int32_t GetAlert(std::int32_t, std::uint16_t*, std::uint16_t*, std::uint16_t*) { return U("dsc_GetAlert"); }
  virtual std::int32_t GetSerialIOCtl(std::int32_t, std::int32_t, std::int32_t, void*) { return U("dsc_GetSerialIOCtl"); }
  virtual std::int32_t GetSerialFIFO(std::int32_t, std::int32_t, std::int32_t, std::uint8_t*) { return U("dsc_GetSerialFIFO"); }
  virtual std::int32_t GetSerialInterface(std::int32_t, std::int32_t, std::int32_t, std::uint8_t*) { return U("dsc_GetSerialInterface"); }
  virtual std::int32_t GetSerialLineStatus(std::int32_t, std::int32_t, std::uint8_t*) { return U("dsc_GetSerialLineStatus"); }
  virtual std::int32_t GetSerialDataCount(std::int32_t, std::int32_t, void*) { return U("dsc_GetSerialDataCount"); }
  virtual std::int32_t GetSerialPortName(std::int32_t, std::int32_t, char*) { return U("dsc_GetSerialPortName"); }
  virtual std::int32_t GetOpMode(std::int32_t, std::int32_t, std::int32_t*) { return U("dsc_GetOpMode"); }
  virtual std::int32_t GetDataPacking(std::int32_t, std::int32_t, void*) { return U("dsc_GetDataPacking"); }
  virtual std::int32_t GetInactivityTime(std::int32_t, std::int32_t, std::uint16_t*) { return U("dsc_GetInactivityTime"); }
  virtual std::int32_t GetTCPAliveTime(std::int32_t, std::int32_t, std::uint16_t*) { return U("dsc_GetTCPAliveTime"); }
  virtual std::int32_t GetDriverMode(std::int32_t, std::int32_t, std::uint8_t*) { return U("dsc_GetDriverMode"); }
  virtual std::int32_t GetTCPServerMode(std::int32_t, std::int32_t, void*) { return U("dsc_GetTCPServerMode"); }
  virtual std::int32_t GetTCPClientMode(std::int32_t, std::int32_t, void*) { return U("dsc_GetTCPClientMode"); }
  virtual std::int32_t GetUDPMode(std::int32_t, std::int32_t, void*) { return U("dsc_GetUDPMode"); }
  virtual std::int32_t GetIPFilter(std::int32_t, std::int32_t, std::int32_t*, void*) { return U("dsc_GetIPFilter"); }
  virtual std::int32_t GetPortAlert(std::int32_t, std::int32_t, std::uint32_t*) { return U("dsc_GetPortAlert"); }
  virtual std::int32_t GetMaxDIO(std::int32_t, std::int32_t*) { return U("dsc_GetMaxDIO"); }
  virtual std::int32_t GetDIOMode(std::int32_t, std::int32_t, std::int32_t, std::int32_t*) { return U("dsc_GetDIOMode"); }
  virtual std::int32_t GetDIOState(std::int32_t, std::int32_t, std::int32_t, std::int32_t*) { return U("dsc_GetDIOState"); }

  // --- Session and settings (TCP) -------------------------------------------
  virtual std::int32_t Login(std::int32_t, const char*) { return U("dsc_Login"); }
  // Session and setting methods fall back the same way one by one: a script that overrides Login
  // but not Logout still gets kLibraryUnbound from Logout.
  virtual std::int32_t Logout(std::int32_t) { return U("dsc_Logout"); }
  virtual std::int32_t SaveAndRestart(std::int32_t) { return U("dsc_SaveAndRestart"); }
  // The two char* outputs come with no length, just like the pair SetMailAcount takes as const
  // text.
  virtual std::int32_t RetriveMailAcount(std::int32_t, char*, char*) { return U("dsc_RetriveMailAcount"); }
  virtual std::int32_t SetName(std::int32_t, const char*) { return U("dsc_SetName"); }
  virtual std::int32_t SetPassword(std::int32_t, const char*) { return U("dsc_SetPassword"); }
  virtual std::int32_t SetConsole(std::int32_t, std::int32_t) { return U("dsc_SetConsole"); }
  virtual std::int32_t SetTime(std::int32_t, const void*) { return U("dsc_SetTime"); }
  virtual std::int32_t SetTimeServer(std::int32_t, const char*) { return U("dsc_SetTimeServer"); }
  virtual std::int32_t SetTimeZone(std::int32_t, std::int32_t, std::int32_t) { return U("dsc_SetTimeZone"); }
  // Addresses and masks are passed as std::uint32_t here, unlike the signed handle and index
  // arguments before them.
  virtual std::int32_t SetIP(std::int32_t, std::int32_t, std::uint32_t) { return U("dsc_SetIP"); }
  virtual std::int32_t SetNetmask(std::int32_t, std::int32_t, std::uint32_t) { return U("dsc_SetNetmask"); }
  virtual std::int32_t SetGateway(std::int32_t, std::int32_t, std::uint32_t) { return U("dsc_SetGateway"); }
  virtual std::int32_t SetIPConfig(std::int32_t, std::int32_t, std::int32_t) { return U("dsc_SetIPConfig"); }
  virtual std::int32_t SetIPLocation(std::int32_t, std::int32_t, const void*) { return U("dsc_SetIPLocation"); }
  virtual std::int32_t SetDNS(std::int32_t, std::int32_t, std::uint32_t, std::uint32_t) { return U("dsc_SetDNS"); }
  virtual std::int32_t SetSNMP(std::int32_t, const void*) { return U("dsc_SetSNMP"); }
  virtual std::int32_t SetMailAlert(std::int32_t, const void*) { return U("dsc_SetMailAlert"); }
  virtual std::int32_t SetAlert(std::int32_t, const void*) { return U("dsc_SetAlert"); }
  virtual std::int32_t SetSerialIOCtl(std::int32_t, std::int32_t, std::int32_t, std::uint8_t, std::uint8_t) { return U("dsc_SetSerialIOCtl"); }
  virtual std::int32_t SetSerialFIFO(std::int32_t, std::int32_t, std::int32_t) { return U("dsc_SetSerialFIFO"); }
  virtual std::int32_t SetSerialInterface(std::int32_t, std::int32_t, std::int32_t) { return U("dsc_SetSerialInterface"); }
  virtual std::int32_t SetSerialPortName(std::int32_t, std::int32_t, const char*) { return U("dsc_SetSerialPortName"); }
  virtual std::int32_t SetOPMode(std::int32_t, std::int32_t, std::int32_t) { return U("dsc_SetOPMode"); }
  virtual std::int32_t SetDataPacking(std::int32_t, std::int32_t, const void*) { return U("dsc_SetDataPacking"); }
  virtual std::int32_t SetInactivityTime(std::int32_t, std::int32_t, std::int32_t) { return U("dsc_SetInactivityTime"); }
  virtual std::int32_t SetTCPAlive(std::int32_t, std::int32_t, std::int32_t) { return U("dsc_SetTCPAlive"); }
  virtual std::int32_t SetDriverMode(std::int32_t, std::int32_t, const void*) { return U("dsc_SetDriverMode"); }
  virtual std::int32_t SetTCPSvrMode(std::int32_t, std::int32_t, const void*) { return U("dsc_SetTCPSvrMode"); }
  virtual std::int32_t SetTCPCliMode(std::int32_t, std::int32_t, const void*) { return U("dsc_SetTCPCliMode"); }
  virtual std::int32_t SetUDPMode(std::int32_t, std::int32_t, const void*) { return U("dsc_SetUDPMode"); }
  virtual std::int32_t SetIPFilter(std::int32_t, std::int32_t, const void*) { return U("dsc_SetIPFilter"); }
  virtual std::int32_t SetPortAlert(std::int32_t, std::int32_t, const void*) { return U("dsc_SetPortAlert"); }
  virtual std::int32_t SetMailAcount(std::int32_t, const char*, const char*) { return U("dsc_SetMailAcount"); }
  // The DIO mode and state values go by const pointer, the matching getters by writable pointer;
  // neither signature says how many values the pointer covers.
  virtual std::int32_t SetDIOMode(std::int32_t, std::int32_t, std::int32_t, const std::int32_t*) { return U("dsc_SetDIOMode"); }
  virtual std::int32_t SetDIOState(std::int32_t, std::int32_t, std::int32_t, const std::int32_t*) { return U("dsc_SetDIOState"); }
  virtual std::int32_t ClearLog(std::int32_t) { return U("dsc_ClearLog"); }

  // --- Uploads and downloads ----------------------------------------------
  virtual std::int32_t Upgrade(std::int32_t, const char*) { return U("dsc_Upgrade"); }
  // Upgrade, UpgradeFile and Upgrade_WebKernel take their file text as const char*, so an override
  // gets no ownership of it and must copy it to keep it.
  virtual std::int32_t UpgradeFile(std::int32_t, const char*) { return U("dsc_UpgradeFile"); }
  virtual std::int32_t Upgrade_WebKernel(std::int32_t, const char*, const void*) { return U("dsc_Upgrade_WebKernel"); }
  // RecvLog writes into an untyped buffer and an int32 output; its default touches neither, just
  // as the other defaults.
  virtual std::int32_t RecvLog(std::int32_t, void*, std::int32_t, std::int32_t*) { return U("dsc_RecvLog"); }

 protected:
  // A function this library object does not reach.
  virtual std::int32_t Unbound(const char* /*function*/) { return kLibraryUnbound; }

 private:
  // Private and non-virtual, so derived classes change only Unbound and never this forwarding; it
  // keeps every default a one-line body that still reaches the virtual Unbound with the function's
  // name.
  std::int32_t U(const char* function) { return Unbound(function); }
};

}  // namespace lv::core
