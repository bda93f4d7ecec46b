/*
 * Holds the committed entries read from the store, the working entries being edited, view rows
 * that point into the working list by position, and the COM number bitmap. Adding a server checks
 * for a duplicate address and for room, assigns numbers and appends rows. Deleting only marks
 * entries and rows; Purge removes them and rebuilds the rows and assigned bits, because positions
 * shift.
 */
#include "lvadmin/commap/mapping_lists.h"

#include <algorithm>

namespace lv::commap {

_SVRCOMINFO* ComMappingLists::WorkingEntry(int index) {
  if (index < 0 || index >= static_cast<int>(working_.size())) return nullptr;
  return working_[index].get();
}

int ComMappingLists::ModelPortCount(const _DS_INFO& info) const {
  std::optional<int> count = models_.PortCount(info.dev_id, info.dev_type);
  // An unknown model gives 0 ports; a known count is held to 0..16.
  return count ? std::clamp(*count, 0, kPortsPerServer) : 0;
}

MapCheck ComMappingLists::Check(const _DS_INFO& info, int port_count) const {
  for (const auto& entry : working_) {
    // A duplicate is any working entry with the same reach address, whatever its device id or
    // type.
    if (entry->info.reach_ip == info.reach_ip) return MapCheck::kDuplicate;
  }
  // Room means the new ports fit beside every number in use or assigned. With 256 numbers, 250
  // used and 8 ports, 258 exceeds 256 and gives kCapacity.
  return MaxComPorts() >= port_count + numbers_.UsedCount() ? MapCheck::kOk : MapCheck::kCapacity;
}

MapCheck ComMappingLists::CheckComMapping(const _DS_INFO& device) const {
  return Check(device, ModelPortCount(device));
}

MapCheck ComMappingLists::CheckComMappings(const std::vector<_DS_INFO>& devices) const {
  int ports = 0;
  for (std::size_t i = 0; i < devices.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (devices[j].reach_ip == devices[i].reach_ip) return MapCheck::kDuplicate;
    }
    // Passing 0 ports makes this only the duplicate test; capacity is checked once, for the
    // batch's total.
    if (Check(devices[i], 0) == MapCheck::kDuplicate) return MapCheck::kDuplicate;
    ports += ModelPortCount(devices[i]);
  }
  return MaxComPorts() >= ports + numbers_.UsedCount() ? MapCheck::kOk : MapCheck::kCapacity;
}

MapCheck ComMappingLists::AssignComPorts(const _DS_INFO& device) {
  int port_count = ModelPortCount(device);
  if (MapCheck result = Check(device, port_count); result != MapCheck::kOk) return result;

  // Find every number first: running out is a capacity failure, never a
  // number handed to two ports.
  std::vector<int> numbers;
  // A model with no ports gets no numbers and an entry with no view rows.
  for (int com = numbers_.FirstFree(); static_cast<int>(numbers.size()) < port_count;
       com = numbers_.NextFree(com)) {
    if (com == kNoFreeCom) return MapCheck::kCapacity;
    numbers.push_back(com);
  }

  auto entry = std::make_unique<_SVRCOMINFO>();
  entry->info = device;
  entry->port_count = port_count;
  for (int port = 0; port < port_count; ++port) {
    entry->ports[port] = DefaultMappedPort(static_cast<uint16_t>(numbers[port]));
    numbers_.MarkAssigned(numbers[port]);
  }
  std::lock_guard guard(lock_);
  working_.push_back(std::move(entry));
  AddViewRowsLocked(*working_.back(), static_cast<int>(working_.size()) - 1);
  return MapCheck::kOk;
}

MapCheck ComMappingLists::AddComMapping(std::unique_ptr<_SVRCOMINFO> entry) {
  // The entry's own COM numbers are used as given and are not marked assigned here;
  // MarkMappedComPorts or Purge marks them.
  if (MapCheck result = Check(entry->info, ModelPortCount(entry->info)); result != MapCheck::kOk) {
    return result;
  }
  std::lock_guard guard(lock_);
  working_.push_back(std::move(entry));
  AddViewRowsLocked(*working_.back(), static_cast<int>(working_.size()) - 1);
  return MapCheck::kOk;
}

void ComMappingLists::AddStoredComEntry(const _SVRCOMINFO& entry) {
  std::lock_guard guard(lock_);
  committed_.push_back(std::make_unique<_SVRCOMINFO>(entry));
}

void ComMappingLists::CopyStoredToWorking() {
  std::lock_guard guard(lock_);
  // Appends to the working list without clearing it first.
  for (const auto& stored : committed_) {
    working_.push_back(std::make_unique<_SVRCOMINFO>(*stored));
    AddViewRowsLocked(*working_.back(), static_cast<int>(working_.size()) - 1);
  }
}

void ComMappingLists::MarkMappedComPorts() {
  for (const auto& entry : working_) {
    for (int port = 0; port < UsablePorts(*entry); ++port) {
      if (entry->ports[port].enabled) numbers_.MarkAssigned(entry->ports[port].com_index);
    }
  }
}

void ComMappingLists::MarkRowDeleted(int row) {
  std::lock_guard guard(lock_);
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  // Marking one row deletes its whole server at the purge, though the server's other rows keep
  // their flag clear until then.
  rows_[row]->deleted = 1;
  int server = rows_[row]->server;
  if (server >= 0 && server < static_cast<int>(working_.size())) working_[server]->deleted = 1;
}

void ComMappingLists::MarkServerDeleted(int server) {
  std::lock_guard guard(lock_);
  if (server < 0 || server >= static_cast<int>(working_.size())) return;
  working_[server]->deleted = 1;
  for (const auto& row : rows_) {
    if (row->server == server) row->deleted = 1;
  }
}

void ComMappingLists::Purge() {
  std::lock_guard guard(lock_);
  std::erase_if(working_, [](const auto& entry) { return entry->deleted != 0; });
  rows_.clear();
  // In-use bits from the scan stay; assigned bits are rebuilt from the enabled ports that remain.
  numbers_.ClearAssigned();
  MarkMappedComPorts();
  for (int index = 0; index < static_cast<int>(working_.size()); ++index) {
    AddViewRowsLocked(*working_[index], index);
  }
}

int ComMappingLists::ClearComMapping(bool committed) {
  std::lock_guard guard(lock_);
  (committed ? committed_ : working_).clear();
  return 0;
}

int ComMappingLists::ClearComViewRows() {
  std::lock_guard guard(lock_);
  rows_.clear();
  return 0;
}

void ComMappingLists::AddViewRowsLocked(const _SVRCOMINFO& entry, int server_index) {
  // The caller holds lock_. Each usable port gets a row, disabled or not, numbered by its position
  // in rows_.
  for (int port = 0; port < UsablePorts(entry); ++port) {
    auto row = std::make_unique<_SVRPORTLIST>();
    row->row = static_cast<int32_t>(rows_.size());
    row->server = server_index;
    row->port = port;
    rows_.push_back(std::move(row));
  }
}

}  // namespace lv::commap
