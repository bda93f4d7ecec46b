// The shared library exports exactly the C interface.
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// The library is loaded from LVAPI_SO_PATH with RTLD_NOW, so every symbol must resolve at load,
// and with RTLD_LOCAL, so its symbols are not added to the global set searched by later lookups.
TEST(SharedLibrary, ExportsTheInterface) {
  void* library = dlopen(LVAPI_SO_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  // Only the names in this list are checked. A new export passes unnoticed until its name is added
  // here.
  for (const char* name : {"dsc_SetSearchOpt", "dsc_LibSetTimeout", "dsc_LibSetProc",
                           "dsc_LibSetUpgTimeout", "dsc_EnumSearch", "dsc_Attach", "dsc_Detach",
                           "dsc_GetDSINFO", "dsc_UpdateDSINFO", "dsc_Locate", "dsc_GetName",
                           "dsc_GetFsInfo", "dsc_GetWatchdog", "dsc_GetDebug", "dsc_GetAPInfo",
                           "dsc_GetKernelInfo", "dsc_GetAPStatus", "dsc_GetEnvironmentMode",
                           "dsc_GetConsole", "dsc_GetTime", "dsc_GetTimeServer", "dsc_GetTimeZone",
                           "dsc_GetSNMP", "dsc_GetMailAlert", "dsc_GetAlert", "dsc_GetNetstat",
                           "dsc_GetNetstat_ex", "dsc_GetIP", "dsc_GetNetmask", "dsc_GetGateway",
                           "dsc_GetIPConfig", "dsc_GetIPLocation", "dsc_GetDNS", "dsc_GetIfConfig",
                           "dsc_GetSerialIOCtl", "dsc_GetSerialFIFO", "dsc_GetSerialInterface",
                           "dsc_GetSerialLineStatus", "dsc_GetSerialDataCount",
                           "dsc_GetSerialPortName", "dsc_GetOpMode", "dsc_GetDataPacking",
                           "dsc_GetInactivityTime", "dsc_GetTCPAliveTime", "dsc_GetDriverMode",
                           "dsc_GetTCPServerMode", "dsc_GetTCPClientMode", "dsc_GetUDPMode",
                           "dsc_GetIPFilter", "dsc_GetPortAlert", "dsc_GetMaxDIO", "dsc_GetDIOMode",
                           "dsc_GetDIOState"}) {
    // dlsym on this handle searches the library and the libraries it depends on. A null result
    // means the name is not exported, and the streamed name shows which one failed.
    EXPECT_NE(dlsym(library, name), nullptr) << name;
  }
  // Internals stay inside.
  EXPECT_EQ(dlsym(library, "_ZN5lvapi9MapStatusEi"), nullptr);
  // The handle is closed only after the mangled-name check above, which must also find nothing
  // through this handle.
  dlclose(library);
}

}  // namespace
