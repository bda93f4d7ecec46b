/*
 * Handles ports whose removal the driver refused as in use. PutBackPortsInUse copies each refused
 * committed port back into the table to be stored and notes whether that port went into an entry
 * appended for it alone. After the store is read back into both lists, KeepRemovalsPending
 * disables those ports again in the working list, or drops the appended entries whole, so the
 * deletion stays pending.
 */
#include "lvadmin/commap/refused_removals.h"

#include <algorithm>
#include <set>

namespace lv::commap {
namespace {

// The committed entry and port the failure names, or nullptr.
const _SVRCOMINFO* CommittedPort(const ComEntries& committed, const RequestFailure& failure, int& port) {
  // The failure counts port and COM from 1 and the lists count from 0. For example, port 2 with
  // COM 5 matches port index 1 of an enabled port whose com_index is 4.
  port = static_cast<int>(failure.port) - 1;
  for (const auto& entry : committed) {
    if (AddressNumber(entry->info) != failure.address || port < 0 || port >= UsablePorts(*entry)) continue;
    const ComMapPort& p = entry->ports[port];
    if (p.enabled && p.com_index + 1u == failure.com) return entry.get();
  }
  return nullptr;
}

}  // namespace

std::vector<KeptPort> PutBackPortsInUse(std::vector<_SVRCOMINFO>& table, const ComEntries& committed,
                                        const std::vector<RequestFailure>& failures) {
  std::vector<KeptPort> kept;
  // Entries at or past this index were appended here, and that is what sets KeptPort::appended.
  const std::size_t user_entries = table.size();
  for (const RequestFailure& failure : failures) {
    if (failure.add || failure.result != ControlResult::kPortInUse) continue;
    int port = 0;
    const _SVRCOMINFO* source = CommittedPort(committed, failure, port);
    if (source == nullptr) continue;
    auto same = std::find_if(table.begin(), table.end(), [&](const _SVRCOMINFO& e) { return SameServer(e.info, source->info); });
    if (same == table.end()) {
      _SVRCOMINFO entry = *source;
      for (auto& p : entry.ports) p.enabled = 0;
      table.push_back(entry);
      same = table.end() - 1;
    } else if (same->ports[port].enabled) {
      continue;  // the user mapped this port anew: the store says so
    }
    same->ports[port] = source->ports[port];
    kept.push_back({source->info, port, static_cast<std::size_t>(same - table.begin()) >= user_entries});
  }
  return kept;
}

void KeepRemovalsPending(ComMappingLists& lists, const std::vector<KeptPort>& kept) {
  std::set<int> appended;
  for (const KeptPort& k : kept) {
    int server = 0;
    // This is a linear search. When no working entry matches, server ends at the entry count,
    // where WorkingEntry gives nullptr.
    while (_SVRCOMINFO* entry = lists.WorkingEntry(server)) {
      if (SameServer(entry->info, k.server)) break;
      ++server;
    }
    if (k.appended) {
      appended.insert(server);
    } else if (_SVRCOMINFO* entry = lists.WorkingEntry(server)) {
      entry->ports[k.port].enabled = 0;
    }
  }
  // All marks are set before the single Purge, because Purge renumbers the entries and would shift
  // the indices collected above.
  for (int server : appended) lists.MarkServerDeleted(server);
  if (!appended.empty()) lists.Purge();
}

}  // namespace lv::commap
