/*
 * Moves the monitor target lists between the device list and the settings store. Restoring reads
 * the count, then the subkeys Item1 to ItemN under the list's section, and adds each usable target
 * to the device list. Saving writes the live entries renumbered from 1, then the new count.
 * Subkeys beyond the count are never read, so leftovers from a longer earlier list do no harm.
 * Addresses pass through StoredIpFromAddress and AddressFromStoredIp so the stored byte order
 * stays fixed whatever the machine's own order.
 */
#include "lvadmin/core/settings/monitor_targets.h"

#include <cstring>
#include <vector>

#include "lvadmin/core/settings/settings_names.h"
#include "lvadmin/core/settings/settings_store.h"

namespace lv::core {
namespace {

namespace names = settings_names;

// The top byte is widened before its shift so that a value of 0x80 or more cannot shift into an
// int's sign bit.
std::uint32_t BytesToLittleEndian(const std::uint8_t bytes[4]) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The stored identity of target n of a list, with a zero MAC; false when
// its device id, type word or reach address is 0 (or its subkey is absent).
bool ReadTarget(RegistryIniFile& store, const std::string& section, _DS_INFO& info) {
  // Zeroing the whole record leaves every field that is not read here, the MAC among them, at 0.
  std::memset(&info, 0, sizeof info);
  info.dev_id = static_cast<std::uint32_t>(store.ReadInteger(section, names::ApidValue(), 0));
  // Only the low 16 bits of the stored number fit the type word.
  info.dev_type =
      static_cast<std::uint16_t>(store.ReadInteger(section, names::HwidValue(), 0) & 0xFFFF);
  info.reach_ip = AddressFromStoredIp(
      static_cast<std::uint32_t>(store.ReadInteger(section, names::IpValue(), 0)));
  return info.dev_id != 0 && info.dev_type != 0 && info.reach_ip != 0;
}

void WriteTarget(RegistryIniFile& store, const std::string& section, const _DS_INFO& info) {
  store.WriteInteger(section, names::ApidValue(), static_cast<std::int32_t>(info.dev_id));
  store.WriteInteger(section, names::HwidValue(), info.dev_type);
  store.WriteInteger(section, names::IpValue(),
                     static_cast<std::int32_t>(StoredIpFromAddress(info.reach_ip)));
}

std::int32_t StoredCount(RegistryIniFile& store, std::string_view list) {
  // A negative count gives 0 loop passes in the callers, and a count above kMaxStoredTargets is
  // cut to it.
  return std::min(store.ReadInteger(list, names::ItemCountValue(), 0), kMaxStoredTargets);
}

// The live entries of a monitor list (removed entries wait for a purge).
std::vector<DevicePos> LiveEntries(const std::vector<DevicePos>& list) {
  // Removed entries are marked by a negative position, so this filter also renumbers the saved
  // items without gaps.
  std::vector<DevicePos> live;
  for (DevicePos pos : list) {
    if (pos >= 0) live.push_back(pos);
  }
  return live;
}

// One byte per port of the device's rows: 1 checked, 0 not; ports without
// a row below the highest one are 0.
std::vector<std::uint8_t> PortFlags(const TDsList& list, DevicePos pos) {
  // For example, a checked row at port 0, no row at port 1 and a checked row at port 2 give {1, 0,
  // 1}; a device with no rows gives an empty vector.
  std::vector<std::uint8_t> flags;
  for (const auto& row : list.PortMonitorRows()) {
    if (row->pos != pos || row->removed || row->port < 0) continue;
    auto at = static_cast<std::size_t>(row->port);
    if (flags.size() <= at) flags.resize(at + 1, 0);
    flags[at] = row->checked ? 1 : 0;
  }
  return flags;
}

}  // namespace

std::uint32_t StoredIpFromAddress(std::uint32_t network_order_address) {
  std::uint8_t bytes[4];
  std::memcpy(bytes, &network_order_address, 4);
  return BytesToLittleEndian(bytes);
}

std::uint32_t AddressFromStoredIp(std::uint32_t stored) {
  // This is the inverse of StoredIpFromAddress: the lowest byte is placed first in memory, which
  // gives the first octet of the network-order address.
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(stored),
                                 static_cast<std::uint8_t>(stored >> 8),
                                 static_cast<std::uint8_t>(stored >> 16),
                                 static_cast<std::uint8_t>(stored >> 24)};
  std::uint32_t address = 0;
  std::memcpy(&address, bytes, 4);
  return address;
}

void RestoreServerTargets(RegistryIniFile& store, TDsList& list) {
  std::int32_t count = StoredCount(store, names::MonListSection());
  // A count of 0 or less skips the loop, leaving the device list as it was.
  for (std::int32_t n = 1; n <= count; ++n) {
    _DS_INFO info;
    if (!ReadTarget(store, names::TargetSection(names::MonListSection(), n), info)) continue;
    list.AddMonitoredDevice(info);  // a device stored twice is monitored twice
  }
}

void RestorePortTargets(RegistryIniFile& store, TDsList& list) {
  std::int32_t count = StoredCount(store, names::MonPortListSection());
  for (std::int32_t n = 1; n <= count; ++n) {
    std::string section = names::TargetSection(names::MonPortListSection(), n);
    _DS_INFO info;
    // Targets that fail to read, or are already port-monitored, are skipped before any flags are
    // read, so a duplicate item adds no second entry.
    if (!ReadTarget(store, section, info) || list.IsPortMonitored(info)) continue;
    std::vector<std::uint8_t> flags = store.ReadBinary(section, names::PortFlagsValue());
    DevicePos pos = list.AddPortMonitoredDevice(info);
    // The rows are matched by position and by a list number equal to the list's size after the
    // add, so only the newly added entry's rows take the stored checks.
    auto list_number = static_cast<std::int32_t>(list.PortMonitorList().size());
    for (const auto& row : list.PortMonitorRows()) {
      if (row->pos != pos || row->list_number != list_number) continue;
      // A port beyond the stored value keeps the check it was made with.
      auto at = static_cast<std::size_t>(row->port);
      // A negative port converts to a huge index and, like a port past the stored bytes, keeps its
      // check.
      if (at < flags.size()) row->checked = flags[at] != 0 ? 1 : 0;
    }
  }
}

void SaveServerTargets(RegistryIniFile& store, const TDsList& list) {
  std::vector<DevicePos> live = LiveEntries(list.MonitorList());
  // The count written is the number of live entries, so removed entries leave no gaps in the Item
  // numbers.
  store.WriteInteger(names::MonListSection(), names::ItemCountValue(),
                     static_cast<std::int32_t>(live.size()));
  for (std::size_t i = 0; i < live.size(); ++i) {
    WriteTarget(store, names::TargetSection(names::MonListSection(), i + 1),
                list.Records().InfoAt(live[i]));
  }
}

void SavePortTargets(RegistryIniFile& store, const TDsList& list) {
  std::vector<DevicePos> live = LiveEntries(list.PortMonitorList());
  store.WriteInteger(names::MonPortListSection(), names::ItemCountValue(),
                     static_cast<std::int32_t>(live.size()));
  for (std::size_t i = 0; i < live.size(); ++i) {
    std::string section = names::TargetSection(names::MonPortListSection(), i + 1);
    WriteTarget(store, section, list.Records().InfoAt(live[i]));
    // The flags go under the same subkey as the identity, and RestorePortTargets reads them back
    // from there.
    store.WriteBinary(section, names::PortFlagsValue(), PortFlags(list, live[i]));
  }
}

}  // namespace lv::core
