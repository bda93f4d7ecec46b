/*
 * Keeps the search results and the managed list of TDsList in step with the record store. Search
 * results live in found_, which found_mutex_ guards and found_token_ tags, so a search thread adds
 * results only while its run's token is current. MergeFoundDevices copies a snapshot of the
 * results into the managed list and sets or clears each merged record's kept flag.
 * DropUnmanagedDevices later keeps only the kept ones, and DetachAll stops the search before the
 * records are freed.
 */
#include "lvadmin/core/devlist/ds_list.h"

#include "lvadmin/core/devices/device_identity.h"
#include "lvadmin/core/jobs/operation_runner.h"

namespace lv::core {

TDsList::TDsList(DeviceJobSink* jobs)
    : jobs_(jobs), records_(jobs), work_record_(std::make_unique<DeviceSettings>()) {}

// Joins a running search thread, so its callback cannot reach this list after the list is gone.
TDsList::~TDsList() { ShutdownSearch(); }

std::size_t TDsList::ClearFoundList() {
  std::lock_guard<std::mutex> guard(found_mutex_);
  found_.clear();
  return 0;
}

std::size_t TDsList::FoundCount() const {
  std::lock_guard<std::mutex> guard(found_mutex_);
  return found_.size();
}

DevicePos TDsList::FoundIndexAt(std::size_t i) const {
  std::lock_guard<std::mutex> guard(found_mutex_);
  return i < found_.size() ? found_[i] : -1;
}

_DS_INFO TDsList::FoundDsInfo(std::size_t i) const { return records_.InfoAt(FoundIndexAt(i)); }

std::vector<DevicePos> TDsList::FoundSnapshot() const {
  std::lock_guard<std::mutex> guard(found_mutex_);
  return found_;
}

std::uint64_t TDsList::CurrentSearchToken() const {
  std::lock_guard<std::mutex> guard(found_mutex_);
  return found_token_;
}

std::size_t TDsList::AddFoundDevices(std::uint64_t token, const _DS_INFO* infos,
                                     std::size_t count) {
  std::lock_guard<std::mutex> guard(found_mutex_);
  // A run whose token a later StartSearch has replaced adds nothing; the current count is still
  // returned.
  if (token != found_token_) return found_.size();
  for (std::size_t n = 0; n < count; ++n) {
    _DS_INFO info = infos[n];
    // Duplicates are looked for only among this search's results; FindOrAddDevice may still return
    // a record that an earlier search made.
    DevicePos match = records_.FindIn(found_, info);
    if (match >= 0) {
      // Reported again within this search: keep one entry, flags cleared.
      info.flags = 0;
      records_.UpdateInfo(match, info);
      continue;
    }
    found_.push_back(records_.FindOrAddDevice(info).pos);
  }
  return found_.size();
}

void TDsList::SetKept(DevicePos pos, bool keep) {
  DeviceRecord* record = records_.At(pos);
  if (record == nullptr) return;
  if (keep) {
    record->SetState(kKept);
  } else {
    record->ClearState(kKept);
  }
}

std::size_t TDsList::MergeFoundDevices(bool keep) {
  // Works on a copy taken under the lock, so the search thread may keep adding results while this
  // runs.
  for (DevicePos result : FoundSnapshot()) {
    _DS_INFO info = records_.InfoAt(result);
    DevicePos managed = records_.FindIn(managed_, info);
    if (managed >= 0) {
      records_.UpdateInfo(managed, info);
    } else {
      managed = records_.FindOrAddDevice(info).pos;
      managed_.push_back(managed);
    }
    // Applied to every merged device, so merging with keep false clears the flag of a device that
    // was kept before.
    SetKept(managed, keep);
  }
  return managed_.size();
}

std::size_t TDsList::DropUnmanagedDevices() {
  // The kept records stay by their own positions: finding them again by
  // identity could pick an earlier record that merely matches.
  std::vector<DevicePos> kept;
  for (DevicePos pos : managed_) {
    DeviceRecord* record = records_.At(pos);
    if (record != nullptr && record->HasState(kKept)) kept.push_back(pos);
  }
  managed_ = std::move(kept);
  return managed_.size();
}

DevicePos TDsList::ManagedIndexAt(std::size_t i) const {
  return i < managed_.size() ? managed_[i] : -1;
}

DeviceRecord* TDsList::ManagedDevice(std::size_t i) const {
  return records_.At(ManagedIndexAt(i));
}

void TDsList::DetachAll(const std::function<void(std::int32_t)>& detach) {
  // Joined first, so the search thread cannot add records while they are being detached and freed.
  ShutdownSearch();
  // A record leaves the progress callback's registry before it is freed, so
  // a late callback finds nothing rather than a freed record.
  records_.DetachAll(detach ? detach : [](std::int32_t handle) { dsc_Detach(handle); },
                     [](DeviceRecord& record) { ForgetProgressRecord(record); });
}

}  // namespace lv::core
