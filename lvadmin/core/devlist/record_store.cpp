/*
 * Keeps device records behind unique_ptrs in a deque guarded by a shared mutex, so positions are
 * indices that never shift and records never move. FindOrAddDevice matches or appends a record
 * under the lock and collects job-sink calls. Deliver sends those calls only after the lock is
 * released. Release empties one slot; DetachAll takes every record out before detaching them.
 */
#include "lvadmin/core/devlist/record_store.h"

#include <algorithm>

#include "lvadmin/core/devices/device_identity.h"
#include "lvadmin/core/devices/model_table.h"

namespace lv::core {

std::size_t RecordStore::Size() const {
  std::lock_guard<std::mutex> guard(*mutex_);
  return records_.size();
}

// The pointer is used after the lock ends; it stays valid because records are never moved, and a
// released slot yields null.
DeviceRecord* RecordStore::At(DevicePos pos) const {
  std::lock_guard<std::mutex> guard(*mutex_);
  if (pos < 0 || static_cast<std::size_t>(pos) >= records_.size()) return nullptr;
  return records_[static_cast<std::size_t>(pos)].get();
}

_DS_INFO RecordStore::InfoAt(DevicePos pos) const {
  std::lock_guard<std::mutex> guard(*mutex_);
  if (pos < 0 || static_cast<std::size_t>(pos) >= records_.size()) return _DS_INFO{};
  const auto& record = records_[static_cast<std::size_t>(pos)];
  return record ? record->settings.info : _DS_INFO{};
}

// InfoAt gives zeroed info for an empty slot, and the At check keeps such a slot from matching.
bool IsSameDeviceAt(const RecordStore& store, DevicePos pos, const _DS_INFO& info) {
  _DS_INFO held = store.InfoAt(pos);
  return store.At(pos) != nullptr && IsSameDevice(info, held);
}

FindOrAddResult RecordStore::FindOrAddDevice(const _DS_INFO& info) {
  std::vector<SinkCall> calls;
  FindOrAddResult found{-1, false};
  {
    std::lock_guard<std::mutex> guard(*mutex_);
    // Stops at the first match, because found.pos is then set.
    for (std::size_t i = 0; i < records_.size() && found.pos < 0; ++i) {
      if (!records_[i]) continue;
      _DS_INFO& held = records_[i]->settings.info;
      if (!IsSameDevice(info, held)) continue;
      auto pos = static_cast<DevicePos>(i);
      // Compared before UpdateDeviceInfo overwrites held; the calls are queued as detach, attach
      // at the new address, then progress registration, in that order.
      if (held.reach_ip != info.reach_ip) {
        // The device moved: the library's handle still names the old address.
        calls.push_back({pos, kOpDetach, 0});
        calls.push_back({pos, kOpAttach, static_cast<std::int32_t>(info.reach_ip)});
        calls.push_back({pos, kOpRegisterProgress, 0});
      }
      UpdateDeviceInfo(held, info);
      found = {pos, false};
    }
    if (found.pos < 0) found = {Append(info, calls, found.made_new), true};
  }
  // Sent unlocked because the sink's EnqueueJob calls At, which takes this same non-recursive
  // mutex.
  Deliver(calls);
  return found;
}

void RecordStore::Deliver(const std::vector<SinkCall>& calls) {
  // Without a sink the collected calls are dropped.
  if (!jobs_) return;
  for (const SinkCall& call : calls) jobs_->QueueReleased(call.pos, call.code, call.arg1);
}

DevicePos RecordStore::Append(const _DS_INFO& info, std::vector<SinkCall>& calls, bool& new_record) {
  new_record = true;
  auto record = std::make_unique<DeviceRecord>();
  DeviceSettings& s = record->settings;
  s.info = info;
  // The model's port count is capped at kMaxPorts.
  s.port_count = std::min(ModelPortCount(info.dev_id, info.dev_type), kMaxPorts);
  s.upgrade_timeout_ms = ModelUpgradeTimeout(info.dev_id, info.dev_type);
  s.web_kernel_extra_ms = ModelWebKernelExtra(info.dev_id, info.dev_type);
  if (MacIsZero(info)) record->SetState(kNoMac);
  // This is the index push_back will give, so the worker is made with its final position.
  auto pos = static_cast<DevicePos>(records_.size());
  if (jobs_) record->runtime.worker = jobs_->CreateWorker(pos);
  records_.push_back(std::move(record));
  // A new record is queued to attach with argument 0, then to register progress.
  calls.push_back({pos, kOpAttach, 0});
  calls.push_back({pos, kOpRegisterProgress, 0});
  return pos;
}

// The slot keeps a null pointer, so later positions don't shift and At returns null for this one.
std::unique_ptr<DeviceRecord> RecordStore::Release(DevicePos pos) {
  std::lock_guard<std::mutex> guard(*mutex_);
  if (pos < 0 || static_cast<std::size_t>(pos) >= records_.size()) return nullptr;
  return std::move(records_[static_cast<std::size_t>(pos)]);
}

void RecordStore::UpdateInfo(DevicePos pos, const _DS_INFO& info) {
  std::lock_guard<std::mutex> guard(*mutex_);
  if (pos < 0 || static_cast<std::size_t>(pos) >= records_.size()) return;
  if (auto& record = records_[static_cast<std::size_t>(pos)]) UpdateDeviceInfo(record->settings.info, info);
}

void RecordStore::DetachAll(const std::function<void(std::int32_t)>& detach,
                            const std::function<void(DeviceRecord&)>& forget) {
  std::deque<std::unique_ptr<DeviceRecord>> records;
  {
    std::lock_guard<std::mutex> guard(*mutex_);
    // Swapping empties the store under the lock; detach and forget then run unlocked, and Size
    // reads 0 meanwhile.
    records.swap(records_);
  }
  for (auto& record : records) {
    if (!record) continue;
    std::int32_t handle = record->runtime.handle.load();
    if (record->HasState(kAttached) && handle >= 0) detach(handle);
    record->runtime.handle = -1;
    record->ClearState(kAttached);
    // forget runs before the record is freed with the local deque at return.
    if (forget) forget(*record);
  }
}

}  // namespace lv::core
