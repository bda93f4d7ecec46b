// A device library for the job tests: every call succeeds unless a result
// is scripted for it, every call is noted in order, a call may be made to
// block until released, and a hook may run inside any call (to look at the
// record while the library "talks to the device").
#pragma once

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lvadmin/core/jobs/device_library.h"

namespace lv::core {

class ScriptedLibrary : public DeviceLibrary {
 public:
  // dsc_SaveAndRestart spins while block is set; restarts_entered counts
  // the calls that began.
  std::atomic<bool> block{false};
  std::atomic<int> restarts_entered{0};

  std::int32_t Attach(const _DS_INFO* info, std::int32_t* handle) override {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      attached_at_.push_back(info->reach_ip);
    }
    std::int32_t result = Note("dsc_Attach");
    if (result == 1) *handle = 7;
    return result;
  }
  std::int32_t LibSetProc(std::int32_t, DSC_PROGRESS_PROC proc, std::int32_t user) override {
    proc_ = proc;
    user_ = user;
    return Note("dsc_LibSetProc");
  }
  std::int32_t SaveAndRestart(std::int32_t) override {
    ++restarts_entered;
    while (block.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return Note("dsc_SaveAndRestart");
  }
  // Outputs are written even when the call fails, as the library may do.
  std::int32_t GetName(std::int32_t, char* name) override {
    std::strcpy(name, "from-device");
    return Note("dsc_GetName");
  }
  std::int32_t GetTimeZone(std::int32_t, std::int32_t* offset, std::int32_t* index) override {
    *offset = 3600;
    *index = 0;
    return Note("dsc_GetTimeZone");
  }
  // An upload reports progress until the callback says stop (-4).
  std::int32_t Upgrade(std::int32_t, const char*) override { return Upload("dsc_Upgrade"); }
  std::int32_t UpgradeFile(std::int32_t, const char*) override { return Upload("dsc_UpgradeFile"); }
  std::int32_t RecvLog(std::int32_t, void* buffer, std::int32_t size, std::int32_t* total) override {
    std::memset(buffer, 'L', static_cast<std::size_t>(size));
    *total = log_total.load();
    return Note("dsc_RecvLog");
  }

  void Script(const std::string& function, std::int32_t result) {
    std::lock_guard<std::mutex> guard(mutex_);
    results_[function] = result;
  }
  // Runs inside every later call of function, before it returns.
  void During(const std::string& function, std::function<void()> hook) {
    std::lock_guard<std::mutex> guard(mutex_);
    hooks_[function] = std::move(hook);
  }
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> guard(mutex_);
    return calls_;
  }
  void ClearCalls() {
    std::lock_guard<std::mutex> guard(mutex_);
    calls_.clear();
    attached_at_.clear();
  }
  std::vector<std::uint32_t> AttachedAt() {
    std::lock_guard<std::mutex> guard(mutex_);
    return attached_at_;
  }

  std::atomic<std::int32_t> log_total{0};
  std::atomic<int> upload_steps{5};

 protected:
  std::int32_t Unbound(const char* function) override { return Note(function); }

 private:
  std::int32_t Note(const char* function) {
    std::function<void()> hook;
    std::int32_t result = 1;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      calls_.emplace_back(function);
      if (auto it = results_.find(function); it != results_.end()) result = it->second;
      if (auto it = hooks_.find(function); it != hooks_.end()) hook = it->second;
    }
    if (hook) hook();
    return result;
  }
  std::int32_t Upload(const char* function) {
    for (int i = 0; i < upload_steps.load(); ++i) {
      if (proc_.load() != nullptr && proc_.load()(0x05, 20, i * 20, user_.load()) == 0) {
        Note(function);
        return -4;
      }
    }
    return Note(function);
  }

  std::mutex mutex_;
  std::vector<std::string> calls_;
  std::vector<std::uint32_t> attached_at_;
  std::map<std::string, std::int32_t> results_;
  std::map<std::string, std::function<void()>> hooks_;
  std::atomic<DSC_PROGRESS_PROC> proc_{nullptr};
  std::atomic<std::int32_t> user_{-1};
};

}  // namespace lv::core
