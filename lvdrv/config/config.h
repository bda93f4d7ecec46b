// Port records from the registry, and the making and removal of port
// devices with their names, links and serial-device-map values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lvdrv/main/port.h"
#include "platform/win32/ntstatus.h"

namespace lvdrv {

struct DriverGlobals;

inline constexpr DWORD kMaxServers = 512;
// A Ports value that disagrees with the ports made (insertion: both counts).
inline constexpr std::uint32_t kEventPortsMismatch = 0xA0070011;

// The values of one Server key, as the query routine copies them.
struct ServerValues {
  DWORD ip_address = 0;
  DWORD apid = 0;
  DWORD hwid = 0;
  BYTE port_flag[16] = {};
  BYTE comno[16] = {};
  BYTE transmission_mode[16] = {};
  BYTE fifo[16] = {};
};

// The records of every port to make, newest first. Fills the globals'
// timeouts, recovery mode and host name.
std::vector<PortConfig> ConfigReadRegistry(DriverGlobals& globals, const std::string& registry_path);
// Copies one value by name after checking its type and size.
NTSTATUS ConfigQueryRoutine(ServerValues& values, const char* name, DWORD type, const std::uint8_t* data, DWORD size);
// The computer name: the store's computer-name key, else the host's name;
// empty when longer than the 64-byte buffer holds.
std::string ConfigReadHostName();

// A server address a port may connect to: neither 0 nor broadcast.
bool ConfigServerAddressValid(DWORD address);

bool ConfigInitDeviceUnicodeString(PortConfig& record);
void ConfigCopy(PortExtension& port, const PortConfig& record);
bool ConfigCreateDeviceMap(PortExtension& port);
void ConfigDeleteDeviceMap(PortExtension& port);
// Makes the port device, its events within `promised`; on failure
// everything made is taken down again.
bool ConfigOpenDevice(DriverGlobals& globals, PortConfig& record, kernel::FilesPromised& promised);
void ConfigCloseDevice(DriverGlobals& globals, PortExtension& port, const kernel::DevicePtr& device);
// Removes SERIALCOMM values of ours left by an earlier run.
void ConfigRemoveStaleDeviceMap();

inline constexpr const char* kSerialCommKey = "HARDWARE\\DEVICEMAP\\SERIALCOMM";

}  // namespace lvdrv
