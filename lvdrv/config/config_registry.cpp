// Reading the port records at driver start.
#include <unistd.h>

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "lvdrv/config/config.h"
#include "lvdrv/kernel/pool.h"
#include "lvdrv/kernel/registry_query.h"
#include "platform/registry/registry.h"
#include "lvdrv/main/driver.h"
#include "lvdrv/main/event_codes.h"

namespace lvdrv {
namespace {

// Read first by ConfigReadHostName; gethostname is used only when this value cannot be read.
constexpr const char* kComputerNamePath =
    "\\Registry\\Machine\\System\\CurrentControlSet\\Control\\ComputerName\\ActiveComputerName";
// 64 bytes of wide characters, terminator included.
constexpr std::size_t kHostNameChars = 31;

// The registry type and exact byte size each Server value must have; ConfigQueryRoutine refuses a
// value that differs in either.
struct ValueShape {
  const char* name;
  DWORD type;
  DWORD size;
};
// Each 16-byte binary value holds one byte per port position, 0 to 15, as ConfigReadRegistry
// indexes them.
constexpr ValueShape kServerValueShapes[] = {
    {"IPAddress", REG_DWORD, 4},         {"APID", REG_DWORD, 4},   {"HWID", REG_DWORD, 4},
    {"PortFlag", REG_BINARY, 16},        {"COMNO", REG_BINARY, 16}, {"TransmissionMode", REG_BINARY, 16},
    {"FIFO", REG_BINARY, 16},
};

// Little-endian: the bytes 01 02 03 04 give 0x04030201.
DWORD GetDword(const std::uint8_t* data) {
  return static_cast<DWORD>(data[0]) | static_cast<DWORD>(data[1]) << 8 | static_cast<DWORD>(data[2]) << 16 |
         static_cast<DWORD>(data[3]) << 24;
}

// The routine writes into values by reference, so values must outlive the query.
kernel::RegistryQueryEntry RoutineEntry(const char* name, ServerValues& values) {
  kernel::RegistryQueryEntry entry;
  entry.name = name;
  entry.required = true;
  entry.routine = [&values](const char* value_name, DWORD type, const std::uint8_t* data, DWORD size) {
    return ConfigQueryRoutine(values, value_name, type, data, size);
  };
  return entry;
}

// Reads one Server key; false (and logged) when a required value fails.
bool ReadServer(DriverGlobals& globals, const std::string& parameters, DWORD index, ServerValues& values) {
  // For index 2 the key is the Parameters path followed by "\Server2".
  std::string path = parameters + "\\Server" + std::to_string(index);
  // All five must be read; a failure, or an address of 0 or all ones, logs once and skips the
  // whole server.
  kernel::RegistryQueryEntry required[] = {RoutineEntry("IPAddress", values), RoutineEntry("PortFlag", values),
                                           RoutineEntry("COMNO", values), RoutineEntry("APID", values),
                                           RoutineEntry("HWID", values)};
  if (!NT_SUCCESS(kernel::QueryRegistryValues(path, required)) || !ConfigServerAddressValid(values.ip_address)) {
    LibErrorLog(globals, kEventRegistryUnreadable);
    return false;
  }
  // Optional: when either value fails, both arrays are zeroed, so no server is left with one
  // filled and one empty.
  kernel::RegistryQueryEntry modes[] = {RoutineEntry("TransmissionMode", values), RoutineEntry("FIFO", values)};
  if (!NT_SUCCESS(kernel::QueryRegistryValues(path, modes))) {
    std::memset(values.transmission_mode, 0, sizeof values.transmission_mode);
    std::memset(values.fifo, 0, sizeof values.fifo);
  }
  return true;
}

}  // namespace

// The name is matched to a shape without regard to case; a wrong type or size gives a type
// mismatch, and an unknown name gives an invalid parameter. The name is compared again below to
// choose the field.
NTSTATUS ConfigQueryRoutine(ServerValues& values, const char* name, DWORD type, const std::uint8_t* data, DWORD size) {
  for (const auto& shape : kServerValueShapes) {
    if (strcasecmp(shape.name, name) != 0) continue;
    if (type != shape.type || size != shape.size) return kernel::STATUS_OBJECT_TYPE_MISMATCH;
    if (strcasecmp(name, "IPAddress") == 0) values.ip_address = GetDword(data);
    if (strcasecmp(name, "APID") == 0) values.apid = GetDword(data);
    if (strcasecmp(name, "HWID") == 0) values.hwid = GetDword(data);
    if (strcasecmp(name, "PortFlag") == 0) std::memcpy(values.port_flag, data, 16);
    if (strcasecmp(name, "COMNO") == 0) std::memcpy(values.comno, data, 16);
    if (strcasecmp(name, "TransmissionMode") == 0) std::memcpy(values.transmission_mode, data, 16);
    if (strcasecmp(name, "FIFO") == 0) std::memcpy(values.fifo, data, 16);
    return STATUS_SUCCESS;
  }
  return STATUS_INVALID_PARAMETER;
}

// Refuses the two values 0 and 0xFFFFFFFF.
bool ConfigServerAddressValid(DWORD address) { return address != 0 && address != 0xFFFFFFFFu; }

std::string ConfigReadHostName() {
  // The stored name is used when it fits kHostNameChars.
  if (auto stored = kernel::QueryRegistryString(kComputerNamePath, "ComputerName", kHostNameChars)) return *stored;
  char name[256] = {};
  // One byte less than the zeroed buffer is passed, so the name always keeps a terminator.
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  std::string host = name;
  // A name longer than 31 characters gives an empty string, not a cut one.
  return host.size() <= kHostNameChars ? host : std::string();
}

// Returns the ports of every readable server; empty when Parameters cannot be read or the buffer
// cannot be had.
std::vector<PortConfig> ConfigReadRegistry(DriverGlobals& globals, const std::string& registry_path) {
  std::vector<PortConfig> records;
  globals.host_name = ConfigReadHostName();

  std::string parameters = registry_path + "\\Parameters";
  DWORD ports = 0, servers = 0;
  kernel::RegistryQueryEntry table[] = {
      {"Ports", false, &ports, 0, {}},
      {"Servers", false, &servers, 0, {}},
      {"OpenTimeOut", false, &globals.open_timeout, 0, {}},
      {"ResentTimeOut", false, &globals.resent_timeout, 0, {}},
      {"SessionRecovery", false, &globals.session_recovery, 1, {}},
  };
  if (!NT_SUCCESS(kernel::QueryRegistryValues(parameters, table))) {
    LibErrorLog(globals, kEventRegistryUnreadable);
    return records;
  }

  // The query buffer comes from pool memory, as every allocation of the
  // driver does; without it no port can be read.
  std::unique_ptr<ServerValues, void (*)(ServerValues*)> buffer(
      static_cast<ServerValues*>(kernel::PoolAllocate(sizeof(ServerValues))),
      [](ServerValues* block) { kernel::PoolFree(block); });
  // Without the buffer no server is read, and the empty list is returned.
  if (!buffer) {
    LibErrorLog(globals, kEventRegistryNoMemory);
    return records;
  }
  std::set<DWORD> taken;
  // Servers are numbered from 1; with servers at 0 none are read, and at most kMaxServers are.
  for (DWORD index = 1; index <= std::min(servers, kMaxServers); ++index) {
    ServerValues& values = *buffer;
    // The one buffer is reused, so it is reset for each server, keeping one server's values from
    // carrying over into the next.
    values = ServerValues{};
    if (!ReadServer(globals, parameters, index, values)) continue;
    for (DWORD position = 0; position < 16; ++position) {
      // Only a flag byte of exactly 1 enables a position; position 0 becomes port 1 and position
      // 15 port 16.
      if (values.port_flag[position] != 1) continue;
      PortConfig record;
      record.server_address = values.ip_address;
      record.port = position + 1;
      record.com_number = values.comno[position];
      record.transmission_mode = values.transmission_mode[position];
      record.fifo = values.fifo[position];
      record.apid = values.apid;
      record.hwid = values.hwid;
      // A record whose names do not fit is skipped without a log.
      if (!ConfigInitDeviceUnicodeString(record)) continue;
      // The first record with a COM number keeps it; if Server1 and Server2 both map COM3,
      // Server2's is logged and skipped.
      if (!taken.insert(record.com_number).second) {
        LibErrorLog(globals, kEventComTwice, record.com_name);
        continue;
      }
      // Each record goes to the front, so the list is in reverse of the reading order: ports read
      // A, B, C are returned C, B, A.
      records.insert(records.begin(), std::move(record));
    }
  }
  // Every enabled port is made; a stored count that disagrees is reported.
  if (ports != records.size()) {
    LibErrorLog(globals, kEventPortsMismatch,
                "Ports " + std::to_string(ports) + ", made " + std::to_string(records.size()));
  }
  // Cleared once the read completes, even when servers or ports were skipped.
  globals.read_registry_error.store(0);
  return records;
}

}  // namespace lvdrv
