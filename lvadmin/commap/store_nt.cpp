/*
 * Writes and reads the COM-mapping table in the NT registry layout. The layout is a Parameters key
 * holding the server count and up to kMaxStoredServers ServerN subkeys, each with four 16-byte
 * port tables, plus each usable port's serial line in win.ini [Ports]. WriteComMappingNt wraps
 * WriteNtParameters in one store transaction, and the write collects its outcome in a RegWriter
 * that is checked once at the end. ReadComMappingNt reads up to the stored count of servers,
 * skipping keys that fail to read, inside a transaction because reading win.ini can write default
 * lines back.
 */
#include "lvadmin/commap/store_nt.h"

#include <algorithm>
#include <set>
#include <vector>

#include "lvadmin/commap/registry_values.h"
#include "lvadmin/commap/winini_ports.h"
#include "platform/store/transaction.h"

namespace lv::commap {
namespace {

// "Server1" for number 1: subkey names count from 1 while the table counts from 0, hence the
// number - 1 below.
std::string ServerKey(int number) { return "Server" + std::to_string(number); }

// One byte for every one of kPortsPerServer ports, not only the usable ones, so each value has the
// fixed size that ReadPortTable demands when reading.
template <typename Field>
std::vector<BYTE> PortBytes(const _SVRCOMINFO& entry, Field field) {
  std::vector<BYTE> bytes(kPortsPerServer);
  for (int port = 0; port < kPortsPerServer; ++port) bytes[port] = field(entry.ports[port]);
  return bytes;
}

void WriteServerValues(RegWriter& writer, HKEY key, const _SVRCOMINFO& entry) {
  writer.Dword(key, "APID", entry.info.dev_id);
  writer.Dword(key, "HWID", entry.info.dev_type);
  writer.Dword(key, "IPAddress", AddressNumber(entry.info));
  writer.Binary(key, "PortFlag", PortBytes(entry, [](const ComMapPort& p) { return BYTE(p.enabled ? 1 : 0); }));
  // The byte is the COM number, which is the index plus one: index 4 (COM5) is stored as 5, and
  // index 255 wraps to 0. ReadServer undoes this with (byte + 255) % 256.
  writer.Binary(key, "COMNO", PortBytes(entry, [](const ComMapPort& p) { return BYTE((p.com_index + 1) % 256); }));
  writer.Binary(key, "TransmissionMode", PortBytes(entry, [](const ComMapPort& p) { return p.mode; }));
  writer.Binary(key, "FIFO", PortBytes(entry, [](const ComMapPort& p) { return p.fifo; }));
}

// COM indexes that an enabled port of the table holds: a disabled port's
// stale number must not overwrite the owner's win.ini line.
std::set<int> EnabledComIndexes(std::span<const _SVRCOMINFO> table) {
  std::set<int> held;
  for (const _SVRCOMINFO& entry : table) {
    for (int port = 0; port < UsablePorts(entry); ++port) {
      if (entry.ports[port].enabled) held.insert(entry.ports[port].com_index);
    }
  }
  return held;
}

// Writes win.ini for the entry's ports and answers how many are enabled.
DWORD WritePortLines(RegWriter& writer, const _SVRCOMINFO& entry, const std::set<int>& held) {
  DWORD enabled = 0;
  for (int port = 0; port < UsablePorts(entry); ++port) {
    const ComMapPort& settings = entry.ports[port];
    if (settings.enabled) ++enabled;
    // A disabled port is skipped only when an enabled port holds the same COM index; a disabled
    // port whose number nobody holds still writes its line.
    if (!settings.enabled && held.count(settings.com_index)) continue;
    writer.Check(WritePortSettings(settings.com_index + 1, settings), "writing win.ini [Ports]");
  }
  return enabled;
}

}  // namespace

StoreResult WriteNtParameters(std::span<const _SVRCOMINFO> table) {
  RegHandle parameters = RegHandle::Create(HKEY_LOCAL_MACHINE, kNtParametersKey);
  if (!parameters) return {StoreStatus::kKeyNotCreatable, std::string("cannot create ") + kNtParametersKey};
  // Only the first kMaxStoredServers entries are stored; further table entries are not written.
  const int count = static_cast<int>(std::min<std::size_t>(table.size(), kMaxStoredServers));
  RegWriter writer;
  writer.Dword(parameters.get(), "Servers", static_cast<DWORD>(count));
  // SessionRecovery is set to 1 only when the value is absent, so an existing value, even 0, is
  // kept.
  if (!QueryDword(parameters.get(), "SessionRecovery")) writer.Dword(parameters.get(), "SessionRecovery", 1);

  // Held indexes come from the stored entries only, so a port of a dropped entry cannot suppress a
  // line.
  const std::set<int> held = EnabledComIndexes(table.first(count));
  DWORD enabled = 0;
  for (int number = 1; number <= kMaxStoredServers; ++number) {
    // Keys above the count are deleted so that a shorter table leaves no stale ServerN behind;
    // with count 2, Server3 up to the last number are removed.
    if (number > count) {
      writer.DeleteTree(parameters.get(), ServerKey(number));
      continue;
    }
    RegHandle server = writer.Create(parameters.get(), ServerKey(number));
    // A subkey that cannot be created writes nothing, and its ports add nothing to the Ports
    // total.
    if (!server) continue;
    WriteServerValues(writer, server.get(), table[number - 1]);
    enabled += WritePortLines(writer, table[number - 1], held);
  }
  // The total of enabled usable ports across all stored servers.
  writer.Dword(parameters.get(), "Ports", enabled);
  if (!writer.ok()) return {StoreStatus::kWriteFailed, writer.error()};
  return {};
}

StoreResult WriteComMappingNt(std::span<const _SVRCOMINFO> table) {
  lv::store::Transaction transaction;
  StoreResult result = WriteNtParameters(table);
  // A failed commit replaces only a successful result, so an earlier, more specific error message
  // is kept.
  if (!transaction.Commit() && result.ok()) {
    result = {StoreStatus::kWriteFailed, "store not written: " + lv::store::LastError()};
  }
  return result;
}

namespace {

bool ReadPortTable(HKEY key, const char* name, BYTE (&out)[kPortsPerServer]) {
  auto data = QueryBinary(key, name);
  // A value of any other size is refused, which makes the whole server unreadable.
  if (!data || data->size() != kPortsPerServer) return false;
  std::copy(data->begin(), data->end(), out);
  return true;
}

// One ServerN key into entry; false when a value is missing, has the wrong
// size or names an unknown model.
bool ReadServer(HKEY key, const ModelLookup& models, _SVRCOMINFO& entry) {
  auto apid = QueryDword(key, "APID");
  auto hwid = QueryDword(key, "HWID");
  if (!apid || !hwid) return false;
  // The model lookup gives the usable port count; an unknown APID and HWID pair (HWID taken as 16
  // bits) rejects the server before its other values are read.
  auto port_count = models.PortCount(*apid, static_cast<uint16_t>(*hwid));
  if (!port_count) return false;
  auto address = QueryDword(key, "IPAddress");
  if (!address) return false;
  BYTE flags[kPortsPerServer], com[kPortsPerServer], mode[kPortsPerServer], fifo[kPortsPerServer];
  if (!ReadPortTable(key, "PortFlag", flags) || !ReadPortTable(key, "COMNO", com) ||
      !ReadPortTable(key, "TransmissionMode", mode) || !ReadPortTable(key, "FIFO", fifo)) {
    return false;
  }
  // The entry is reset only after every value has read, so a rejected key leaves the slot
  // untouched.
  entry = _SVRCOMINFO{};
  entry.info.dev_id = *apid;
  entry.info.dev_type = static_cast<uint16_t>(*hwid);
  entry.info.reach_ip = ReachIpFromNumber(*address);
  entry.port_count = *port_count;
  for (int port = 0; port < kPortsPerServer; ++port) {
    entry.ports[port].enabled = flags[port] != 0 ? 1 : 0;
    entry.ports[port].com_index = static_cast<uint16_t>((com[port] + 255) % 256);
    entry.ports[port].mode = mode[port];
    entry.ports[port].fifo = fifo[port];
  }
  // Only usable ports read a win.ini line; a missing line is written back as the default.
  for (int port = 0; port < UsablePorts(entry); ++port) {
    ReadPortSettings(entry.ports[port].com_index + 1, entry.ports[port]);
  }
  return true;
}

}  // namespace

int ReadComMappingNt(std::span<_SVRCOMINFO> table, const ModelLookup& models) {
  // Missing win.ini lines are written back: one rewrite for the whole read.
  lv::store::Transaction transaction;
  RegHandle parameters = RegHandle::Open(HKEY_LOCAL_MACHINE, kNtParametersKey);
  // -1 tells a missing Parameters key apart from zero servers read.
  if (!parameters) return -1;
  // An absent Servers value reads nothing; the count is also capped by the table size.
  const std::size_t wanted = std::min<std::size_t>(QueryDword(parameters.get(), "Servers").value_or(0), table.size());
  std::size_t filled = 0;
  // Numbers are scanned until enough entries are filled, and a bad key leaves its slot to the next
  // readable one. For example, if Server2 is unreadable, Server3 lands in table[1].
  for (int number = 1; filled < wanted && number <= kMaxStoredServers; ++number) {
    RegHandle server = RegHandle::Open(parameters.get(), ServerKey(number));
    if (server && ReadServer(server.get(), models, table[filled])) ++filled;
  }
  return static_cast<int>(filled);
}

}  // namespace lv::commap
