// The records of every device seen during the run, at stable addresses.
//
// Positions never change and records never move, so a pointer from At()
// stays valid until Clear(). Creating records is serialised, so two threads
// never make two records for one device. A record's identity (its
// _DS_INFO) is written only under the store lock; read it with InfoAt()
// while a search may run.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "lvadmin/core/devices/device_record.h"
#include "lvadmin/core/devlist/device_jobs.h"

namespace lv::core {

struct FindOrAddResult {
  DevicePos pos;
  bool made_new;
};

class RecordStore {
 public:
  explicit RecordStore(DeviceJobSink* jobs) : jobs_(jobs) {}
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  std::size_t Size() const;
  // The record at pos, or null for a position never made.
  DeviceRecord* At(DevicePos pos) const;
  // A copy of the record's identity; zeroed for an unknown position.
  _DS_INFO InfoAt(DevicePos pos) const;

  // The first record the identity rule matches, updated from info (a moved
  // device is detached, re-attached at its new address and its progress
  // callback registered again), or a new record with its worker, queued to
  // attach.
  FindOrAddResult FindOrAddDevice(const _DS_INFO& info);
  // Copies info over a record's identity (a zero MAC keeps the known one).
  void UpdateInfo(DevicePos pos, const _DS_INFO& info);
  // The first position in `positions` whose record matches info, or -1.
  template <typename Positions>
  DevicePos FindIn(const Positions& positions, const _DS_INFO& info) const;

  // The lock that guards every record's identity (shared with the workers,
  // which may outlive the store at program end).
  std::shared_ptr<std::mutex> IdentityLock() const { return mutex_; }
  // Takes a record out of the store (its position then holds nothing).
  std::unique_ptr<DeviceRecord> Release(DevicePos pos);

  // Calls detach(handle) for every attached record, then forget(record)
  // for every record just before it is freed.
  void DetachAll(const std::function<void(std::int32_t)>& detach,
                 const std::function<void(DeviceRecord&)>& forget = {});

 private:
  // A job-sink call made once the store lock is released, so the job queue
  // may read identities under its own lock.
  struct SinkCall {
    DevicePos pos;
    std::uint32_t code;
    std::int32_t arg1;
  };
  DevicePos Append(const _DS_INFO& info, std::vector<SinkCall>& calls, bool& new_record);
  void Deliver(const std::vector<SinkCall>& calls);

  DeviceJobSink* jobs_;
  std::shared_ptr<std::mutex> mutex_ = std::make_shared<std::mutex>();
  std::deque<std::unique_ptr<DeviceRecord>> records_;
};

bool IsSameDeviceAt(const RecordStore& store, DevicePos pos, const _DS_INFO& info);

template <typename Positions>
DevicePos RecordStore::FindIn(const Positions& positions, const _DS_INFO& info) const {
  for (DevicePos pos : positions) {
    if (pos >= 0 && IsSameDeviceAt(*this, pos, info)) return pos;
  }
  return -1;
}

}  // namespace lv::core
