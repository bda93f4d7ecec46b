// The prologue every operation passes, the progress callback and the
// internal operations.
#include <cstring>
#include <vector>

#include "lvadmin/core/jobs/op_codes.h"
#include "lvadmin/core/jobs/op_rows.h"

namespace lv::core {
namespace {

// Heap-allocated and never deleted, so DsProgressProc can still take the lock while static objects
// are destroyed.
std::mutex& ProgressLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}
// Records by progress user value; kept for the process's life.
std::vector<DeviceRecord*>& ProgressRecords() {
  // Also never deleted; a record's index in this vector is the user value passed to the library.
  static auto* records = new std::vector<DeviceRecord*>;
  return *records;
}

// Attaches R; on success also registers the progress callback, so a
// record attached on demand can still report progress and be cancelled.
std::int32_t AttachRecord(const WorkerEnv& env, DeviceRecord& r) {
  // The identity is copied under the identity lock, and the library call then runs on the copy
  // without holding any lock.
  _DS_INFO info = RecordInfo(env, r);
  std::int32_t handle = -1;
  std::int32_t result = env.library->Attach(&info, &handle);
  // 1 is success. On failure the record is marked failed and not attached, so the next operation's
  // prologue attaches again.
  if (result != 1) {
    r.SetState(kAttachFailed);
    r.ClearState(kAttached);
    return result;
  }
  r.runtime.handle = handle;
  r.ClearState(kAttachFailed);
  r.SetState(kAttached);
  // The registration's result is not checked: the attach counts as succeeded either way.
  env.library->LibSetProc(handle, DsProgressProc, ProgressUserValue(r));
  return 1;
}

void CopyPassword(DeviceRecord& r, const std::string& text) {
  std::memset(r.settings.password, 0, sizeof r.settings.password);
  // The memset plus a copy limited to size - 1 keep the last byte zero, so the password is always
  // terminated; longer text is cut.
  std::strncpy(r.settings.password, text.c_str(), sizeof r.settings.password - 1);
}

// 0x8f1: attach with a new address and password (not when attached).
std::int32_t AttachWithNewValues(const WorkerEnv& env, _CMDOBJ& job, DeviceRecord& r) {
  // Already attached: returns 1 and changes neither the address nor the password.
  if (r.HasState(kAttached)) return 1;
  // An arg1 of 0 keeps the current address; otherwise both dev_ip and reach_ip take it.
  if (job.arg1 != 0) {
    std::lock_guard<std::mutex> guard(*env.identity_lock);
    r.settings.info.dev_ip = r.settings.info.reach_ip = static_cast<std::uint32_t>(job.arg1);
  }
  if (job.text) {
    std::lock_guard<std::mutex> guard(r.runtime.lock);
    CopyPassword(r, *job.text);
    // An empty password clears bit 0 of kernel_info[12]; a non-empty one sets it and marks the
    // record unlocked.
    if (job.text->empty()) {
      r.settings.kernel_info[12] &= static_cast<std::uint8_t>(~1u);
    } else {
      r.settings.kernel_info[12] |= 1;
      r.SetState(kUnlocked);
    }
  }
  return AttachRecord(env, r);
}

std::int32_t RunInternal(const WorkerEnv& env, _CMDOBJ& job, DeviceRecord& r, std::int32_t running) {
  // The handle is read once before the switch; Detach releases the handle the job started with.
  std::int32_t h = r.runtime.handle.load();
  switch (job.code) {
    case op::kAttach:
      return AttachWithNewValues(env, job, r);
    case op::kDetach:
      env.library->Detach(h);
      r.runtime.handle = -1;
      r.ClearState(kAttached | kAttachFailed);
      return 1;
    case op::kRegisterProgress:
      return env.library->LibSetProc(h, DsProgressProc, ProgressUserValue(r));
    case op::kStartMonitor:
      StartServerMonitoring(r);
      return 1;
    case op::kStopMonitor:
      r.runtime.server_monitored = 0;
      return 1;
    case op::kStartPortMonitor:
      StartPortMonitoring(r);
      return 1;
    case op::kStopPortMonitor:
      r.runtime.port_monitored = 0;
      return 1;
    default:
      // A code in the internal range without a case returns the prologue's status (-1 or 1).
      return running;
  }
}

// Relies on the internal codes being one contiguous range from kAttach to kStopPortMonitor.
bool IsInternal(std::uint32_t code) { return code >= op::kAttach && code <= op::kStopPortMonitor; }

}  // namespace

_DS_INFO RecordInfo(const WorkerEnv& env, const DeviceRecord& r) {
  std::lock_guard<std::mutex> guard(*env.identity_lock);
  return r.settings.info;
}

// Returns the record's existing index, else the first slot freed by ForgetProgressRecord, else a
// new one at the end. With {A, null, B}, a new record C gets 1 and A keeps 0.
std::int32_t ProgressUserValue(DeviceRecord& record) {
  std::lock_guard<std::mutex> guard(ProgressLock());
  auto& records = ProgressRecords();
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i] == &record) return static_cast<std::int32_t>(i);
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i] == nullptr) {
      records[i] = &record;
      return static_cast<std::int32_t>(i);
    }
  }
  records.push_back(&record);
  return static_cast<std::int32_t>(records.size() - 1);
}

void ForgetProgressRecord(DeviceRecord& record) {
  std::lock_guard<std::mutex> guard(ProgressLock());
  for (DeviceRecord*& held : ProgressRecords()) {
    // The slot is nulled, not erased, so the indices of the other records stay valid.
    if (held == &record) held = nullptr;
  }
}

int DsProgressProc(std::int32_t code, std::int32_t phase, std::int32_t percent, std::int32_t user) {
  std::lock_guard<std::mutex> guard(ProgressLock());
  auto& records = ProgressRecords();
  // An unknown or forgotten user value changes nothing and returns 1.
  if (user < 0 || static_cast<std::size_t>(user) >= records.size() || records[user] == nullptr) return 1;
  DeviceRuntime& rt = records[static_cast<std::size_t>(user)]->runtime;
  rt.progress_code = code;
  rt.progress_phase = phase;
  rt.progress_percent = percent;
  std::uint8_t expected = 1;
  // The cancel request is consumed here: a byte of 1 becomes 0 and the callback returns 0; any
  // other value is left alone and 1 is returned.
  return rt.cancel.compare_exchange_strong(expected, 0) ? 0 : 1;
}

std::int32_t RunOperation(const WorkerEnv& env, _CMDOBJ& job) {
  DeviceRecord& r = *job.device;
  // The cancel byte is cleared by the worker under its lock, before the job.
  r.runtime.progress_code = 0;
  r.runtime.progress_phase = 0;
  r.runtime.progress_percent = 0;
  // -1 means the prologue made no library call; 1 means it attached or refreshed successfully.
  std::int32_t running = -1;
  // An attach with new values makes its own attach at its new address.
  if (job.code != op::kAttach && (r.HasState(kAttachFailed) || !r.HasState(kAttached))) {
    if (AttachRecord(env, r) != 1) return -1;
    running = 1;
  } else if (r.HasState(kAttached) && r.HasState(kNoMac) && (job.code & op::kNoRefreshBit) == 0) {
    _DS_INFO info = RecordInfo(env, r);
    std::int32_t result = env.library->GetDSINFO(r.runtime.handle.load(), &info);
    // On failure kNoMac stays set, so the next operation tries the refresh again.
    if (result != 1) return result;
    {
      std::lock_guard<std::mutex> guard(*env.identity_lock);
      r.settings.info = info;
    }
    r.ClearState(kNoMac);
    running = 1;
  }
  if (IsInternal(job.code)) return RunInternal(env, job, r, running);
  return RunRow(env, job, r, running);
}

}  // namespace lv::core
