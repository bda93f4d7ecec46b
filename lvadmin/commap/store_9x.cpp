/*
 * Writes the COM mapping into the registry and reads it back. Each server is a ServerN key below
 * the parameters key, holding identity values and one PortNNNN key per port. Each port's
 * PortDriver names a device number, and an enabled port also gets an Enum\Root device entry whose
 * Driver names a class key by its own number. Writer9x matches the new table against the previous
 * one by server identity, removes vanished servers, adds new ones and updates kept ones. Two sets
 * hand out the lowest free device and class numbers, and the first write failure becomes the
 * result.
 */
#include "lvadmin/commap/store_9x.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "lvadmin/commap/registry_values.h"
#include "lvadmin/commap/winini_ports.h"
#include "platform/store/transaction.h"

namespace lv::commap {
namespace {

// This is the highest number a Ports\NNNN name may carry, and both device and class numbers are
// taken from 0 up to it.
constexpr int kMaxEntryNumber = 1023;
constexpr const char* kPortsClassGuid = "{4d36e978-e325-11ce-bfc1-08002be10318}";
// Written unchanged as the DCB value of every new port class key.
const std::vector<BYTE> kPortDcb = {0x1c, 0x00, 0x00, 0x00, 0x80, 0x25, 0x00, 0x00, 0x11, 0x33, 0x00, 0x00, 0x00,
                                    0x00, 0x0a, 0x00, 0x0a, 0x00, 0x08, 0x00, 0x00, 0x11, 0x13, 0x00, 0x00, 0x00};

// Formats one number with snprintf into a 32-byte buffer, which truncates rather than overflows.
std::string Numbered(const char* format, int number) {
  char text[32];
  std::snprintf(text, sizeof text, format, number);
  return text;
}

std::string PortKeyName(int port) { return Numbered("Port%04d", port); }
// "Ports\0003": the name of a device entry below Enum\Root and of a class key.
std::string PortsName(int number) { return Numbered("Ports\\%04d", number); }
// com_index counts from 0, so index 0 gives COM1.
std::string ComName(int com_index) { return "COM" + std::to_string(com_index + 1); }

// 3 for "Ports\0003"; -1 for anything else, so that a damaged value never
// names a key outside the port entries.
int PortsNumber(const std::string& name) {
  // The name must be exactly the six prefix characters plus four digits, so "Ports\12" and
  // "Ports\00012" both give -1.
  if (name.size() != 10 || name.compare(0, 6, "Ports\\") != 0) return -1;
  int number = 0;
  for (std::size_t i = 6; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    number = number * 10 + (name[i] - '0');
  }
  // Four digits allow values up to 9999, so the limit is checked after parsing.
  return number <= kMaxEntryNumber ? number : -1;
}

std::vector<std::string> SubkeyNames(HKEY key) {
  std::vector<std::string> names;
  // Enumerates until the first failure, which includes the end of the list, reading each name into
  // a 260-byte buffer.
  for (DWORD index = 0;; ++index) {
    char name[260];
    DWORD size = sizeof name;
    if (RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, size);
  }
  return names;
}

std::string EnumPath(int device_number) { return std::string("Enum\\Root\\") + PortsName(device_number); }
std::string ClassPath(int class_number) { return std::string(k9xClassKey) + "\\" + PortsName(class_number); }

// Performs one write of the whole table; its number sets and first error live only for that run.
class Writer9x {
 public:
  StoreResult Run(std::span<const _SVRCOMINFO> table, std::span<const _SVRCOMINFO> previous);

 private:
  void CollectUsedNumbers();
  int Take(std::set<int>& used);
  std::string FindServerKey(const _SVRCOMINFO& entry);
  const _SVRCOMINFO* Find(std::span<const _SVRCOMINFO> list, const _SVRCOMINFO& entry);

  void RemoveServer(const _SVRCOMINFO& entry);
  void AddServer(const _SVRCOMINFO& entry);
  void KeepServer(const _SVRCOMINFO& old_entry, const _SVRCOMINFO& entry);
  int DeviceNumberOf(HKEY port_key);
  void CreateDeviceEntry(int device_number);
  void DeleteDeviceEntry(HKEY port_key);
  void WriteServerValues(HKEY server, const _SVRCOMINFO& entry);
  void SetSerialComm(std::span<const _SVRCOMINFO> table, bool set);

  RegWriter writer_;
  RegHandle parameters_;
  std::set<int> used_devices_;
  std::set<int> used_classes_;
};

StoreResult Writer9x::Run(std::span<const _SVRCOMINFO> table, std::span<const _SVRCOMINFO> previous) {
  parameters_ = RegHandle::Create(HKEY_LOCAL_MACHINE, k9xParametersKey);
  if (!parameters_) return {StoreStatus::kKeyNotCreatable, std::string("cannot create ") + k9xParametersKey};
  // Servers beyond kMaxStoredServers are neither written nor counted.
  table = table.first(std::min<std::size_t>(table.size(), kMaxStoredServers));
  CollectUsedNumbers();

  // Every old SERIALCOMM value goes before any new one is set, so that a
  // number moving between servers stays listed.
  SetSerialComm(previous, false);
  // Removals come first because they free ServerN keys and device numbers that the additions below
  // may reuse.
  for (const _SVRCOMINFO& old_entry : previous) {
    if (!Find(table, old_entry)) RemoveServer(old_entry);
  }
  for (const _SVRCOMINFO& entry : table) {
    if (!Find(previous, entry)) AddServer(entry);
  }
  // Servers in both lists are matched by identity, so an entry whose ports changed is updated in
  // place instead of being removed and added.
  for (const _SVRCOMINFO& entry : table) {
    if (const _SVRCOMINFO* old_entry = Find(previous, entry)) KeepServer(*old_entry, entry);
  }
  SetSerialComm(table, true);

  // Only ports within UsablePorts of each stored server are counted.
  DWORD ports = 0;
  for (const _SVRCOMINFO& entry : table) ports += static_cast<DWORD>(UsablePorts(entry));
  writer_.Dword(parameters_.get(), "Servers", static_cast<DWORD>(table.size()));
  writer_.Dword(parameters_.get(), "Ports", ports);
  // An existing SessionRecovery DWORD is kept as it is, and 1 is written only when the value is
  // missing or not a 4-byte DWORD.
  writer_.Dword(parameters_.get(), "SessionRecovery",
                QueryDword(parameters_.get(), "SessionRecovery").value_or(1));
  // A failure is reported only after every step has run, and the text returned is that of the
  // first failure.
  if (!writer_.ok()) return {StoreStatus::kWriteFailed, writer_.error()};
  return {};
}

// Device-entry numbers are taken by existing entries and by the PortDriver
// of every port, enabled or not, so that no two ports share one.
void Writer9x::CollectUsedNumbers() {
  if (RegHandle enum_ports = RegHandle::Open(HKEY_LOCAL_MACHINE, k9xEnumPortsKey)) {
    // A subkey name that is not four digits becomes -1, which Take never hands out, so it blocks
    // nothing.
    for (const std::string& name : SubkeyNames(enum_ports.get())) used_devices_.insert(PortsNumber("Ports\\" + name));
  }
  if (RegHandle classes = RegHandle::Open(HKEY_LOCAL_MACHINE, std::string(k9xClassKey) + "\\Ports")) {
    for (const std::string& name : SubkeyNames(classes.get())) used_classes_.insert(PortsNumber("Ports\\" + name));
  }
  // Ports of every stored server count as taken, including those about to be removed; RemoveServer
  // frees them again.
  for (const std::string& server_name : SubkeyNames(parameters_.get())) {
    RegHandle server = RegHandle::Open(parameters_.get(), server_name);
    for (const std::string& port_name : SubkeyNames(server.get())) {
      RegHandle port = RegHandle::Open(server.get(), port_name);
      used_devices_.insert(DeviceNumberOf(port.get()));
    }
  }
}

// Hands out the lowest free number and marks it used. With {0, 1, 3} taken it returns 2, and it
// returns -1 once 0 to kMaxEntryNumber are all taken.
int Writer9x::Take(std::set<int>& used) {
  for (int number = 0; number <= kMaxEntryNumber; ++number) {
    if (used.insert(number).second) return number;
  }
  return -1;
}

// Compares the stored APID, HWID and IPAddress values. The first matching ServerN key wins, and an
// empty name means none matched.
std::string Writer9x::FindServerKey(const _SVRCOMINFO& entry) {
  for (const std::string& name : SubkeyNames(parameters_.get())) {
    RegHandle server = RegHandle::Open(parameters_.get(), name);
    if (QueryDword(server.get(), "APID") == entry.info.dev_id &&
        QueryDword(server.get(), "HWID") == DWORD{entry.info.dev_type} &&
        QueryDword(server.get(), "IPAddress") == AddressNumber(entry.info)) {
      return name;
    }
  }
  return {};
}

const _SVRCOMINFO* Writer9x::Find(std::span<const _SVRCOMINFO> list, const _SVRCOMINFO& entry) {
  for (const _SVRCOMINFO& other : list) {
    if (SameServer(other.info, entry.info)) return &other;
  }
  return nullptr;
}

int Writer9x::DeviceNumberOf(HKEY port_key) {
  if (!port_key) return -1;
  return PortsNumber(QueryString(port_key, "PortDriver").value_or(""));
}

void Writer9x::RemoveServer(const _SVRCOMINFO& entry) {
  std::string name = FindServerKey(entry);
  if (name.empty()) return;
  RegHandle server = RegHandle::Open(parameters_.get(), name);
  for (const std::string& port_name : SubkeyNames(server.get())) {
    RegHandle port = RegHandle::Open(server.get(), port_name);
    DeleteDeviceEntry(port.get());
    // Each port's device number is freed only after its entries are gone, so a server added later
    // in this run may reuse it.
    used_devices_.erase(DeviceNumberOf(port.get()));
  }
  server.Close();
  writer_.DeleteTree(parameters_.get(), name);
}

void Writer9x::AddServer(const _SVRCOMINFO& entry) {
  // Takes the lowest ServerN, counting from 1, whose key does not exist yet. With Server1 and
  // Server3 present, it uses Server2.
  int number = 1;
  while (number <= kMaxStoredServers && KeyExists(parameters_.get(), "Server" + std::to_string(number))) ++number;
  if (number > kMaxStoredServers) return writer_.Fail("no free Server key: 512 servers stored");
  RegHandle server = writer_.Create(parameters_.get(), "Server" + std::to_string(number));
  if (!server) return;
  // Every usable port gets a PortNNNN key and a device number whether it is enabled or not, and
  // only enabled ports get a device entry.
  for (int port = 0; port < UsablePorts(entry); ++port) {
    int device = Take(used_devices_);
    if (device < 0) {
      writer_.Fail("no free port entry number");
      // Ports after the first one that found no number get no key, but the server values below are
      // still written.
      break;
    }
    RegHandle port_key = writer_.Create(server.get(), PortKeyName(port));
    writer_.String(port_key.get(), "PortDriver", PortsName(device));
    if (entry.ports[port].enabled) CreateDeviceEntry(device);
  }
  WriteServerValues(server.get(), entry);
}

void Writer9x::KeepServer(const _SVRCOMINFO& old_entry, const _SVRCOMINFO& entry) {
  std::string name = FindServerKey(old_entry);
  if (name.empty()) return AddServer(entry);  // lost from the store: write it again
  RegHandle server = RegHandle::Open(parameters_.get(), name, KEY_ALL_ACCESS);
  for (int port = 0; port < UsablePorts(entry); ++port) {
    // Create opens the port key, or makes it when the kept server has gained ports.
    RegHandle port_key = writer_.Create(server.get(), PortKeyName(port));
    int device = DeviceNumberOf(port_key.get());
    // A port without a valid PortDriver gets the next free device number. If none is left, the
    // port stays without a device entry.
    if (device < 0 && (device = Take(used_devices_)) >= 0) {
      writer_.String(port_key.get(), "PortDriver", PortsName(device));
    }
    // A port beyond the old entry's usable ports counts as disabled before, so a gained enabled
    // port gets a device entry.
    const bool was_enabled = old_entry.ports[port].enabled && port < UsablePorts(old_entry);
    // Device entries change only when the enabled state flips, and a disabled port keeps its
    // device number in PortDriver.
    if (entry.ports[port].enabled == was_enabled || device < 0) continue;
    if (entry.ports[port].enabled) {
      CreateDeviceEntry(device);
    } else {
      DeleteDeviceEntry(port_key.get());
    }
  }
  WriteServerValues(server.get(), entry);
}

// Two numbers meet here: device_number names the Enum\Root entry, and a freshly taken class number
// names the class key that the entry's Driver value points to.
void Writer9x::CreateDeviceEntry(int device_number) {
  int class_number = Take(used_classes_);
  if (class_number < 0) return writer_.Fail("no free port class key number");
  RegHandle device = writer_.Create(HKEY_LOCAL_MACHINE, EnumPath(device_number));
  writer_.String(device.get(), "Class", "ports");
  writer_.String(device.get(), "Driver", PortsName(class_number));
  writer_.String(device.get(), "Mfg", "Tesk");
  writer_.String(device.get(), "HardwareID", "VEVODUV");
  writer_.String(device.get(), "ClassGUID", kPortsClassGuid);
  writer_.Binary(device.get(), "ConfigFlags", {0, 0, 0, 0});
  writer_.Binary(device.get(), "Capabilities", {0x14, 0, 0, 0});

  RegHandle port_class = writer_.Create(HKEY_LOCAL_MACHINE, ClassPath(class_number));
  HKEY key = port_class.get();
  writer_.String(key, "ProviderName", "Tesk");
  writer_.String(key, "Enumerator", "serenum.vxd");
  writer_.String(key, "ConfigDialog", "serialui.dll");
  writer_.Binary(key, "DCB", kPortDcb);
  writer_.String(key, "DevLoader", "*vcomm");
  writer_.String(key, "DriverDesc", "LVdrv");
  writer_.String(key, "InfPath", "VEVODUV.INF");
  writer_.String(key, "InfSection", "LVdrv");
  writer_.String(key, "PortDriver", "lvdrv.vxd");
  writer_.Binary(key, "PortSubClass", {1});
  writer_.String(key, "MatchingDeviceId", "VEVODUV");
}

// Follows the entry's Driver value to its class key and deletes that key first, freeing the class
// number. The device number itself stays taken here.
void Writer9x::DeleteDeviceEntry(HKEY port_key) {
  int device = DeviceNumberOf(port_key);
  if (device < 0) return;
  if (RegHandle entry = RegHandle::Open(HKEY_LOCAL_MACHINE, EnumPath(device))) {
    int class_number = PortsNumber(QueryString(entry.get(), "Driver").value_or(""));
    entry.Close();
    if (class_number >= 0) {
      writer_.DeleteTree(HKEY_LOCAL_MACHINE, ClassPath(class_number));
      used_classes_.erase(class_number);
    }
  }
  // The device entry is deleted even when its Driver value was unreadable, and a missing entry is
  // no error.
  writer_.DeleteTree(HKEY_LOCAL_MACHINE, EnumPath(device));
}

// Runs after the port keys exist, since it only opens them, and it skips a port whose key cannot
// be opened.
void Writer9x::WriteServerValues(HKEY server, const _SVRCOMINFO& entry) {
  writer_.Dword(server, "APID", entry.info.dev_id);
  writer_.Dword(server, "HWID", entry.info.dev_type);
  writer_.Dword(server, "IPAddress", AddressNumber(entry.info));
  for (int port = 0; port < UsablePorts(entry); ++port) {
    const ComMapPort& settings = entry.ports[port];
    RegHandle port_key = RegHandle::Open(server, PortKeyName(port), KEY_ALL_ACCESS);
    if (!port_key) continue;
    // COM is stored counting from 1, which ReadPort9x reverses.
    writer_.Dword(port_key.get(), "COM", settings.com_index + 1u);
    writer_.Dword(port_key.get(), "PortFlag", settings.enabled);
    writer_.Dword(port_key.get(), "Transmission", settings.mode);
    writer_.Dword(port_key.get(), "FIFO", settings.fifo);
    int device = DeviceNumberOf(port_key.get());
    // Names and win.ini settings are written only for enabled ports whose device entry exists.
    if (!settings.enabled || device < 0) continue;
    RegHandle device_key = RegHandle::Open(HKEY_LOCAL_MACHINE, EnumPath(device), KEY_ALL_ACCESS);
    if (!device_key) continue;
    const std::string friendly = "Lorvane (" + ComName(settings.com_index) + ")";
    writer_.String(device_key.get(), "DeviceDesc", friendly);
    writer_.String(device_key.get(), "PortName", ComName(settings.com_index));
    writer_.String(device_key.get(), "FriendlyName", friendly);
    // A failed win.ini write becomes the run's error in the same way as a failed registry write.
    writer_.Check(WritePortSettings(settings.com_index + 1, settings), "writing win.ini [Ports]");
  }
}

void Writer9x::SetSerialComm(std::span<const _SVRCOMINFO> table, bool set) {
  // Clearing only opens the key, so a missing key leaves nothing to clear; setting creates the
  // key.
  RegHandle map = set ? writer_.Create(HKEY_LOCAL_MACHINE, kSerialCommKey)
                      : RegHandle::Open(HKEY_LOCAL_MACHINE, kSerialCommKey, KEY_ALL_ACCESS);
  if (!map) return;
  for (const _SVRCOMINFO& entry : table) {
    for (int port = 0; port < UsablePorts(entry); ++port) {
      std::string name = ComName(entry.ports[port].com_index);
      if (set) {
        // Each value is named after its COM name and holds that same text.
        writer_.String(map.get(), name.c_str(), name);
      } else {
        writer_.DeleteValue(map.get(), name.c_str());
      }
    }
  }
}

// One PortNNNN key into port; false when the key is missing, which ends
// the server's ports. A key without all four values leaves the port as it
// is (disabled): half a port would map a COM number nobody chose.
bool ReadPort9x(HKEY server, int port, ComMapPort& settings) {
  RegHandle key = RegHandle::Open(server, PortKeyName(port));
  if (!key) return false;
  auto flag = QueryDword(key.get(), "PortFlag");
  auto com = QueryDword(key.get(), "COM");
  auto mode = QueryDword(key.get(), "Transmission");
  auto fifo = QueryDword(key.get(), "FIFO");
  if (!flag || !com || !mode || !fifo) return true;
  settings.enabled = *flag != 0 ? 1 : 0;
  // Turns the 1-based stored COM back into an index modulo 256: 3 gives index 2, and 0 wraps to
  // 255.
  settings.com_index = static_cast<uint16_t>((*com + 255) % 256);
  settings.mode = static_cast<uint8_t>(*mode);
  settings.fifo = static_cast<uint8_t>(*fifo);
  ReadPortSettings(settings.com_index + 1, settings);
  return true;
}

// Returns false when an identity value is missing or the model table gives no positive port count,
// and the entry is left untouched in that case.
bool ReadServer9x(HKEY server, const ModelLookup& models, _SVRCOMINFO& entry) {
  auto apid = QueryDword(server, "APID");
  auto hwid = QueryDword(server, "HWID");
  auto address = QueryDword(server, "IPAddress");
  if (!apid || !hwid || !address) return false;
  auto port_count = models.PortCount(*apid, static_cast<uint16_t>(*hwid));
  if (!port_count || *port_count <= 0) return false;
  entry = _SVRCOMINFO{};
  entry.info.dev_id = *apid;
  entry.info.dev_type = static_cast<uint16_t>(*hwid);
  entry.info.reach_ip = ReachIpFromNumber(*address);
  entry.port_count = *port_count;
  // Reads the ports in order and stops at the first missing PortNNNN key, so later ports keep the
  // values from the reset.
  for (int port = 0; port < UsablePorts(entry) && ReadPort9x(server, port, entry.ports[port]); ++port) {
  }
  return true;
}

}  // namespace

StoreResult WriteComMapping9x(std::span<const _SVRCOMINFO> table, std::span<const _SVRCOMINFO> previous) {
  lv::store::Transaction transaction;
  StoreResult result = Writer9x().Run(table, previous);
  // Run's own error takes precedence, and a failed commit is reported only when Run succeeded.
  if (!transaction.Commit() && result.ok()) {
    result = {StoreStatus::kWriteFailed, "store not written: " + lv::store::LastError()};
  }
  return result;
}

int ReadComMapping9x(std::span<_SVRCOMINFO> table, const ModelLookup& models) {
  lv::store::Transaction transaction;
  RegHandle parameters = RegHandle::Open(HKEY_LOCAL_MACHINE, k9xParametersKey);
  // With no parameters key there is no stored mapping, and 0 entries are read.
  if (!parameters) return 0;
  // Reads at most the stored Servers count and no more than the table size, and a missing count
  // reads nothing.
  const std::size_t wanted = std::min<std::size_t>(QueryDword(parameters.get(), "Servers").value_or(0), table.size());
  std::size_t filled = 0;
  for (const std::string& name : SubkeyNames(parameters.get())) {
    // Keys are read in enumeration order, and a key that fails to read is skipped without using a
    // slot.
    if (filled >= wanted) break;
    RegHandle server = RegHandle::Open(parameters.get(), name);
    if (server && ReadServer9x(server.get(), models, table[filled])) ++filled;
  }
  return static_cast<int>(filled);
}

}  // namespace lv::commap
