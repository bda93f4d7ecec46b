// The session-and-settings group of the device library: login, logout,
// save and restart, and every setting write, one TCP export each.
#include "lvadmin/core/jobs/lvapi_library.h"

namespace lv::core {

// The text is forwarded as a pointer and not copied or checked here.
std::int32_t LvapiLibrary::Login(std::int32_t h, const char* a) { return dsc_Login(h, a); }
// Takes only the handle.
std::int32_t LvapiLibrary::Logout(std::int32_t h) { return dsc_Logout(h); }
// Takes only the handle; its result code is returned as the export gives it.
std::int32_t LvapiLibrary::SaveAndRestart(std::int32_t h) { return dsc_SaveAndRestart(h); }
// Fills two caller buffers; only the pointers travel, with no length.
std::int32_t LvapiLibrary::RetriveMailAcount(std::int32_t h, char* a, char* b) { return dsc_RetriveMailAcount(h, a, b); }
std::int32_t LvapiLibrary::SetName(std::int32_t h, const char* a) { return dsc_SetName(h, a); }
// Forwards the pointer unchanged, like the other string setters.
std::int32_t LvapiLibrary::SetPassword(std::int32_t h, const char* a) { return dsc_SetPassword(h, a); }
std::int32_t LvapiLibrary::SetConsole(std::int32_t h, std::int32_t a) { return dsc_SetConsole(h, a); }
std::int32_t LvapiLibrary::SetTime(std::int32_t h, const void* a) { return dsc_SetTime(h, a); }
std::int32_t LvapiLibrary::SetTimeServer(std::int32_t h, const char* a) { return dsc_SetTimeServer(h, a); }
std::int32_t LvapiLibrary::SetTimeZone(std::int32_t h, std::int32_t a, std::int32_t b) { return dsc_SetTimeZone(h, a, b); }
// The selector a and the uint32 address value pass by value.
std::int32_t LvapiLibrary::SetIP(std::int32_t h, std::int32_t a, std::uint32_t b) { return dsc_SetIP(h, a, b); }
std::int32_t LvapiLibrary::SetNetmask(std::int32_t h, std::int32_t a, std::uint32_t b) { return dsc_SetNetmask(h, a, b); }
std::int32_t LvapiLibrary::SetGateway(std::int32_t h, std::int32_t a, std::uint32_t b) { return dsc_SetGateway(h, a, b); }
std::int32_t LvapiLibrary::SetIPConfig(std::int32_t h, std::int32_t a, std::int32_t b) { return dsc_SetIPConfig(h, a, b); }
std::int32_t LvapiLibrary::SetIPLocation(std::int32_t h, std::int32_t a, const void* b) { return dsc_SetIPLocation(h, a, b); }
// Two uint32 values are sent in one call.
std::int32_t LvapiLibrary::SetDNS(std::int32_t h, std::int32_t a, std::uint32_t b, std::uint32_t c) { return dsc_SetDNS(h, a, b, c); }
std::int32_t LvapiLibrary::SetSNMP(std::int32_t h, const void* a) { return dsc_SetSNMP(h, a); }
std::int32_t LvapiLibrary::SetMailAlert(std::int32_t h, const void* a) { return dsc_SetMailAlert(h, a); }
// The export takes uint16 data, so the untyped block is cast here; the caller must lay it out as
// uint16 values.
std::int32_t LvapiLibrary::SetAlert(std::int32_t h, const void* a) { return dsc_SetAlert(h, static_cast<const std::uint16_t*>(a)); }
// Two byte values, not a block, are passed through by value.
std::int32_t LvapiLibrary::SetSerialIOCtl(std::int32_t h, std::int32_t a, std::int32_t b, std::uint8_t c, std::uint8_t d) { return dsc_SetSerialIOCtl(h, a, b, c, d); }
std::int32_t LvapiLibrary::SetSerialFIFO(std::int32_t h, std::int32_t a, std::int32_t b) { return dsc_SetSerialFIFO(h, a, b); }
std::int32_t LvapiLibrary::SetSerialInterface(std::int32_t h, std::int32_t a, std::int32_t b) { return dsc_SetSerialInterface(h, a, b); }
std::int32_t LvapiLibrary::SetSerialPortName(std::int32_t h, std::int32_t a, const char* b) { return dsc_SetSerialPortName(h, a, b); }
std::int32_t LvapiLibrary::SetOPMode(std::int32_t h, std::int32_t a, std::int32_t b) { return dsc_SetOPMode(h, a, b); }
// Untyped blocks like this one go on as void without any cast.
std::int32_t LvapiLibrary::SetDataPacking(std::int32_t h, std::int32_t a, const void* b) { return dsc_SetDataPacking(h, a, b); }
std::int32_t LvapiLibrary::SetInactivityTime(std::int32_t h, std::int32_t a, std::int32_t b) { return dsc_SetInactivityTime(h, a, b); }
// Both int32 values pass by value.
std::int32_t LvapiLibrary::SetTCPAlive(std::int32_t h, std::int32_t a, std::int32_t b) { return dsc_SetTCPAlive(h, a, b); }
// The untyped block is cast to uint8, the type the export takes.
std::int32_t LvapiLibrary::SetDriverMode(std::int32_t h, std::int32_t a, const void* b) { return dsc_SetDriverMode(h, a, static_cast<const std::uint8_t*>(b)); }
std::int32_t LvapiLibrary::SetTCPSvrMode(std::int32_t h, std::int32_t a, const void* b) { return dsc_SetTCPSvrMode(h, a, b); }
std::int32_t LvapiLibrary::SetTCPCliMode(std::int32_t h, std::int32_t a, const void* b) { return dsc_SetTCPCliMode(h, a, b); }
std::int32_t LvapiLibrary::SetUDPMode(std::int32_t h, std::int32_t a, const void* b) { return dsc_SetUDPMode(h, a, b); }
// The filter block is forwarded untyped.
std::int32_t LvapiLibrary::SetIPFilter(std::int32_t h, std::int32_t a, const void* b) { return dsc_SetIPFilter(h, a, b); }
std::int32_t LvapiLibrary::SetPortAlert(std::int32_t h, std::int32_t a, const void* b) { return dsc_SetPortAlert(h, a, b); }
// Two strings are forwarded as pointers, in the same order as RetriveMailAcount's buffers.
std::int32_t LvapiLibrary::SetMailAcount(std::int32_t h, const char* a, const char* b) { return dsc_SetMailAcount(h, a, b); }
// The DIO values are read through a const int32 pointer, after the two selectors.
std::int32_t LvapiLibrary::SetDIOMode(std::int32_t h, std::int32_t a, std::int32_t b, const std::int32_t* c) { return dsc_SetDIOMode(h, a, b, c); }
std::int32_t LvapiLibrary::SetDIOState(std::int32_t h, std::int32_t a, std::int32_t b, const std::int32_t* c) { return dsc_SetDIOState(h, a, b, c); }
// Takes only the handle and returns the export's code unchanged.
std::int32_t LvapiLibrary::ClearLog(std::int32_t h) { return dsc_ClearLog(h); }

}  // namespace lv::core
