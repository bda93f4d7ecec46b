// The query group of the device library: one UDP query export each.
#include "lvadmin/core/jobs/lvapi_library.h"

namespace lv::core {

// Each query forwards its handle and arguments as given and returns the export's code; nothing is
// checked or converted at this layer.
std::int32_t LvapiLibrary::Locate(std::int32_t h, std::int32_t a) { return dsc_Locate(h, a); }
// Only the pointer is passed, so the caller supplies the buffer and its size.
std::int32_t LvapiLibrary::GetName(std::int32_t h, char* a) { return dsc_GetName(h, a); }
std::int32_t LvapiLibrary::GetFsInfo(std::int32_t h, void* a) { return dsc_GetFsInfo(h, a); }
// Forwards the count pointer and the untyped buffer without looking at either.
std::int32_t LvapiLibrary::GetNetstat(std::int32_t h, std::int32_t a, std::int32_t* b, void* c) { return dsc_GetNetstat(h, a, b, c); }
// Identical in shape to GetNetstat; only the export called differs.
std::int32_t LvapiLibrary::GetNetstat_ex(std::int32_t h, std::int32_t a, std::int32_t* b, void* c) { return dsc_GetNetstat_ex(h, a, b, c); }
std::int32_t LvapiLibrary::GetKernelInfo(std::int32_t h, void* a) { return dsc_GetKernelInfo(h, a); }
std::int32_t LvapiLibrary::GetConsole(std::int32_t h, std::int32_t* a) { return dsc_GetConsole(h, a); }
// The time block is untyped here and filled directly by the export.
std::int32_t LvapiLibrary::GetTime(std::int32_t h, void* a) { return dsc_GetTime(h, a); }
std::int32_t LvapiLibrary::GetTimeServer(std::int32_t h, char* a) { return dsc_GetTimeServer(h, a); }
// Both int32 out pointers go straight through.
std::int32_t LvapiLibrary::GetTimeZone(std::int32_t h, std::int32_t* a, std::int32_t* b) { return dsc_GetTimeZone(h, a, b); }
// The selector a is forwarded as is, and the uint32 result is written straight into the caller's
// variable.
std::int32_t LvapiLibrary::GetNetmask(std::int32_t h, std::int32_t a, std::uint32_t* b) { return dsc_GetNetmask(h, a, b); }
std::int32_t LvapiLibrary::GetGateway(std::int32_t h, std::int32_t a, std::uint32_t* b) { return dsc_GetGateway(h, a, b); }
std::int32_t LvapiLibrary::GetIPConfig(std::int32_t h, std::int32_t a, std::int32_t* b) { return dsc_GetIPConfig(h, a, b); }
std::int32_t LvapiLibrary::GetIPLocation(std::int32_t h, std::int32_t a, void* b) { return dsc_GetIPLocation(h, a, b); }
std::int32_t LvapiLibrary::GetIfConfig(std::int32_t h, std::int32_t a, std::int32_t* b, void* c) { return dsc_GetIfConfig(h, a, b, c); }
// Both uint32 outs are filled by the export in one call.
std::int32_t LvapiLibrary::GetDNS(std::int32_t h, std::int32_t a, std::uint32_t* b, std::uint32_t* c) { return dsc_GetDNS(h, a, b, c); }
std::int32_t LvapiLibrary::GetSNMP(std::int32_t h, void* a) { return dsc_GetSNMP(h, a); }
std::int32_t LvapiLibrary::GetMailAlert(std::int32_t h, void* a) { return dsc_GetMailAlert(h, a); }
// The three uint16 outs are forwarded in the same order.
std::int32_t LvapiLibrary::GetAlert(std::int32_t h, std::uint16_t* a, std::uint16_t* b, std::uint16_t* c) { return dsc_GetAlert(h, a, b, c); }
std::int32_t LvapiLibrary::GetSerialIOCtl(std::int32_t h, std::int32_t a, std::int32_t b, void* c) { return dsc_GetSerialIOCtl(h, a, b, c); }
// Byte outputs, as for GetSerialInterface and GetSerialLineStatus.
std::int32_t LvapiLibrary::GetSerialFIFO(std::int32_t h, std::int32_t a, std::int32_t b, std::uint8_t* c) { return dsc_GetSerialFIFO(h, a, b, c); }
std::int32_t LvapiLibrary::GetSerialInterface(std::int32_t h, std::int32_t a, std::int32_t b, std::uint8_t* c) { return dsc_GetSerialInterface(h, a, b, c); }
std::int32_t LvapiLibrary::GetSerialLineStatus(std::int32_t h, std::int32_t a, std::uint8_t* b) { return dsc_GetSerialLineStatus(h, a, b); }
std::int32_t LvapiLibrary::GetSerialDataCount(std::int32_t h, std::int32_t a, void* b) { return dsc_GetSerialDataCount(h, a, b); }
// Writes the name into a caller buffer; no length is passed.
std::int32_t LvapiLibrary::GetSerialPortName(std::int32_t h, std::int32_t a, char* b) { return dsc_GetSerialPortName(h, a, b); }
std::int32_t LvapiLibrary::GetOpMode(std::int32_t h, std::int32_t a, std::int32_t* b) { return dsc_GetOpMode(h, a, b); }
std::int32_t LvapiLibrary::GetDataPacking(std::int32_t h, std::int32_t a, void* b) { return dsc_GetDataPacking(h, a, b); }
// A uint16 out, like GetTCPAliveTime.
std::int32_t LvapiLibrary::GetInactivityTime(std::int32_t h, std::int32_t a, std::uint16_t* b) { return dsc_GetInactivityTime(h, a, b); }
std::int32_t LvapiLibrary::GetTCPAliveTime(std::int32_t h, std::int32_t a, std::uint16_t* b) { return dsc_GetTCPAliveTime(h, a, b); }
// A single byte out.
std::int32_t LvapiLibrary::GetDriverMode(std::int32_t h, std::int32_t a, std::uint8_t* b) { return dsc_GetDriverMode(h, a, b); }
std::int32_t LvapiLibrary::GetTCPServerMode(std::int32_t h, std::int32_t a, void* b) { return dsc_GetTCPServerMode(h, a, b); }
std::int32_t LvapiLibrary::GetTCPClientMode(std::int32_t h, std::int32_t a, void* b) { return dsc_GetTCPClientMode(h, a, b); }
std::int32_t LvapiLibrary::GetUDPMode(std::int32_t h, std::int32_t a, void* b) { return dsc_GetUDPMode(h, a, b); }
// An int32 out and an untyped buffer, filled in a single call.
std::int32_t LvapiLibrary::GetIPFilter(std::int32_t h, std::int32_t a, std::int32_t* b, void* c) { return dsc_GetIPFilter(h, a, b, c); }
std::int32_t LvapiLibrary::GetPortAlert(std::int32_t h, std::int32_t a, std::uint32_t* b) { return dsc_GetPortAlert(h, a, b); }
// Takes only the handle and one int32 out.
std::int32_t LvapiLibrary::GetMaxDIO(std::int32_t h, std::int32_t* a) { return dsc_GetMaxDIO(h, a); }
// Two int32 selectors go through unchanged, with one int32 out.
std::int32_t LvapiLibrary::GetDIOMode(std::int32_t h, std::int32_t a, std::int32_t b, std::int32_t* c) { return dsc_GetDIOMode(h, a, b, c); }
std::int32_t LvapiLibrary::GetDIOState(std::int32_t h, std::int32_t a, std::int32_t b, std::int32_t* c) { return dsc_GetDIOState(h, a, b, c); }

}  // namespace lv::core
