/*
 * Compares the committed mapping with the working one, matching enabled ports by server identity
 * and COM index. Run walks the committed list for removed ports and then the working list for
 * added and changed ones. It hands each case to a Differ, which sets the changed flag, writes log
 * entries and sends driver requests as far as the targets allow. With no targets the same walk is
 * a dry run.
 */
#include "lvadmin/commap/mapping_diff.h"

#include <string>

#include "platform/os/os_class.h"

namespace lv::commap {
namespace {

struct PortRef {
  const _SVRCOMINFO* entry = nullptr;
  int port = 0;
};

// The first enabled port of the same server (address, device id, type
// word) on the same COM index, in entry order then port order.
PortRef FindMatch(const ComEntries& list, const _SVRCOMINFO& entry, int port) {
  // The match is by COM index, not port index, so a COM number moved to another port of the same
  // server is found here and is then seen as a changed device.
  const uint16_t com = entry.ports[port].com_index;
  for (const auto& other : list) {
    if (!SameServer(other->info, entry.info)) continue;
    for (int q = 0; q < UsablePorts(*other); ++q) {
      if (other->ports[q].enabled && other->ports[q].com_index == com) return {other.get(), q};
    }
  }
  return {};
}

bool SerialSettingsDiffer(const ComMapPort& a, const ComMapPort& b) {
  return a.baud_index != b.baud_index || a.parity != b.parity || a.data_bits != b.data_bits ||
         a.stop_bits != b.stop_bits || a.flow != b.flow;
}

// Equal identity, port, COM, mode and FIFO: the driver's device stays.
bool DriverDeviceUnchanged(const PortRef& old_port, const PortRef& new_port) {
  const ComMapPort& a = old_port.entry->ports[old_port.port];
  const ComMapPort& b = new_port.entry->ports[new_port.port];
  return old_port.entry->info.reach_ip == new_port.entry->info.reach_ip &&
         old_port.entry->info.dev_id == new_port.entry->info.dev_id &&
         TypeField(old_port.entry->info) == TypeField(new_port.entry->info) && old_port.port == new_port.port &&
         a.com_index == b.com_index && a.mode == b.mode && a.fifo == b.fifo;
}

class Differ {
 public:
  // Requests go out only when there are targets and the OS class is not 1. With targets but no
  // sending, Send reports kOk, so logging still happens.
  Differ(const DiffTargets* targets) : targets_(targets), send_(targets && lv::os::OsClass() != 1) {}

  // A port a program holds open is not deleted: the log says so and why
  // instead of "COM Port Deleted:".
  void Removed(const PortRef& port) {
    result_.changed = true;
    if (!targets_) return;
    // Only kPortInUse changes the log entry; any other failure still logs the port as deleted and
    // is kept in the failures.
    if (Send(port, false) == ControlResult::kPortInUse) {
      LogRefusal("COM Port Not Deleted:", port, ControlResult::kPortInUse);
    } else {
      Log(kMsgComPortDeleted, port);
    }
  }

  void Added(const PortRef& port) {
    result_.changed = true;
    if (!targets_) return;
    // The added entry is logged before the request, so it appears even when the add then fails.
    Log(kMsgComPortAdded, port);
    switch (ControlResult result = Send(port, true)) {
      case ControlResult::kNoPseudoTerminal:
        LogRefusal("COM Port Without Pseudo-Terminal:", port, result);
        break;
      case ControlResult::kNoFileRoom:
        LogRefusal("COM Port Not Made:", port, result);
        break;
      default:
        break;
    }
  }

  void Compare(const PortRef& old_port, const PortRef& new_port) {
    if (DriverDeviceUnchanged(old_port, new_port)) {
      // A change in serial settings alone needs no driver request; it only marks the mapping
      // changed.
      if (SerialSettingsDiffer(old_port.entry->ports[old_port.port], new_port.entry->ports[new_port.port])) {
        result_.changed = true;
      }
      return;
    }
    result_.changed = true;
    if (!targets_) return;
    // A changed device is removed under its old identity and added again under its new one, with
    // no log entries. Either request that fails is kept in the failures.
    Send(old_port, false);
    Send(new_port, true);
  }

  DiffResult Take() { return std::move(result_); }

 private:
  void Log(int number, const PortRef& port) {
    if (!targets_->log) return;
    // reach_ip is passed as stored, in network order, together with the 0-based port index and the
    // COM number from 1 to 256.
    targets_->log->AddMessage(number, port.entry->info.reach_ip, static_cast<uint32_t>(port.port),
                              port.entry->ports[port.port].com_index + 1u);
  }

  // "<what> 10.0.0.5,Port1,COM3 (<why>)", as 1009 and 1010 name a port.
  void LogRefusal(const char* what, const PortRef& port, ControlResult why) {
    if (!targets_->log) return;
    const uint32_t a = AddressNumber(port.entry->info);
    targets_->log->AddText(std::string(what) + " " + std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 255) +
                           "." + std::to_string((a >> 8) & 255) + "." + std::to_string(a & 255) + ",Port" +
                           std::to_string(port.port + 1) + ",COM" +
                           std::to_string(port.entry->ports[port.port].com_index + 1u) + " (" +
                           ControlResultText(why) + ")");
  }

  ControlResult Send(const PortRef& port, bool add) {
    if (!send_ || !targets_->driver) return ControlResult::kOk;
    ControlResult result = DriverPortControl(*targets_->driver, *port.entry, port.port, add);
    if (result == ControlResult::kOk) return result;
    // Failures carry the 1-based port and the COM number 1..256, so COM index 255 is listed as 256
    // although the request carried 0.
    result_.failures.push_back({add, AddressNumber(port.entry->info), static_cast<uint32_t>(port.port + 1),
                                port.entry->ports[port.port].com_index + 1u, result});
    return result;
  }

  const DiffTargets* targets_;
  bool send_;
  DiffResult result_;
};

DiffResult Run(const ComEntries& committed, const ComEntries& working, const DiffTargets* targets) {
  Differ differ(targets);
  for (const auto& entry : committed) {
    for (int port = 0; port < UsablePorts(*entry); ++port) {
      if (!entry->ports[port].enabled) continue;
      if (!FindMatch(working, *entry, port).entry) differ.Removed({entry.get(), port});
    }
  }
  for (const auto& entry : working) {
    for (int port = 0; port < UsablePorts(*entry); ++port) {
      if (!entry->ports[port].enabled) continue;
      PortRef match = FindMatch(committed, *entry, port);
      if (!match.entry) {
        differ.Added({entry.get(), port});
      } else {
        differ.Compare(match, {entry.get(), port});
      }
    }
  }
  return differ.Take();
}

}  // namespace

DiffResult DiffComMapping(const ComEntries& committed, const ComEntries& working, const DiffTargets& targets) {
  return Run(committed, working, &targets);
}

bool DryRunComMapping(const ComEntries& committed, const ComEntries& working) {
  return Run(committed, working, nullptr).changed;
}

namespace {

bool SamePort(const ComMapPort& a, const ComMapPort& b) {
  return a.com_index == b.com_index && a.enabled == b.enabled && a.fifo == b.fifo && a.mode == b.mode &&
         !SerialSettingsDiffer(a, b);
}

bool SameStoredEntry(const _SVRCOMINFO& a, const _SVRCOMINFO& b) {
  if (!SameServer(a.info, b.info) || a.port_count != b.port_count) return false;
  // Every usable port is compared, disabled ones included; the deleted flag is not compared.
  for (int port = 0; port < UsablePorts(a); ++port) {
    if (!SamePort(a.ports[port], b.ports[port])) return false;
  }
  return true;
}

}  // namespace

bool ComMappingChanged(const ComEntries& committed, const ComEntries& working) {
  // Entries are compared position by position, so the same servers in a new order count as a
  // change.
  if (committed.size() != working.size()) return true;
  for (std::size_t i = 0; i < committed.size(); ++i) {
    if (!SameStoredEntry(*committed[i], *working[i])) return true;
  }
  // The dry run still catches what SameStoredEntry does not compare, such as the flags half of the
  // type field, which DriverDeviceUnchanged checks.
  return DryRunComMapping(committed, working);
}

}  // namespace lv::commap
