#include "lvdrv/ptybridge/bridge.h"


#include <cstdio>

#include "platform/os/store_paths.h"
#include "platform/registry/registry.h"
#include "platform/time/time_constants.h"

namespace lvdrv::ptybridge {
namespace {

constexpr int kMaxCom = 256;

// SessionRecovery as the driver reads it: on when absent.
bool SessionRecovery() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\lvdrv\\Parameters", 0, KEY_READ,
                    &key) != ERROR_SUCCESS) {
    return true;
  }
  DWORD value = 1, type = 0, size = sizeof value;
  LONG result = RegQueryValueExA(key, "SessionRecovery", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
  RegCloseKey(key);
  return result != ERROR_SUCCESS || type != REG_DWORD || value != 0;
}

}  // namespace

std::string Bridge::LinkFolder() { return lv::os::RunDir() + "/dev"; }

bool Bridge::Start(std::string& error) {
  folder_ = LinkFolder();
  std::string why;
  if (!lv::os::EnsurePrivateDir(folder_, &why)) {
    error = "cannot use " + folder_ + ": " + why;
    return false;
  }
  recovery_ = SessionRecovery();
  Rescan();
  rescan_thread_ = std::thread([this] { RescanLoop(); });
  return true;
}

void Bridge::Stop() {
  {
    std::lock_guard lock(stop_mutex_);
    stopping_ = true;
  }
  stop_changed_.notify_all();
  if (rescan_thread_.joinable()) rescan_thread_.join();
  std::lock_guard lock(ports_mutex_);
  for (auto& [com, port] : ports_) port->RequestStop();  // all at once, then each is waited for
  ports_.clear();
}

void Bridge::Rescan() {
  std::lock_guard lock(ports_mutex_);
  for (int com = 1; com <= kMaxCom; ++com) {
    bool mapped = driver_.objects.HasLink("\\DosDevices\\COM" + std::to_string(com));
    auto it = ports_.find(com);
    if (mapped && it == ports_.end()) {
      auto port = std::make_unique<PtyPort>(driver_, com, folder_, recovery_);
      std::string error;
      if (port->Start(error)) {
        ports_[com] = std::move(port);
        failures_.erase(com);
      } else if (failures_[com] != error) {
        // Tried again every rescan; said once until the reason changes.
        failures_[com] = error;
        std::fprintf(stderr, "lvdrvd: COM%d has no pty: %s\n", com, error.c_str());
      }
    } else if (!mapped) {
      if (it != ports_.end()) ports_.erase(it);
      failures_.erase(com);
    }
  }
}

void Bridge::RescanLoop() {
  std::unique_lock lock(stop_mutex_);
  while (!stop_changed_.wait_for(lock, lv::timing::Scaled(lv::timing::kDrvPtyRescan), [this] { return stopping_; })) {
    lock.unlock();
    Rescan();
    lock.lock();
  }
}

}  // namespace lvdrv::ptybridge
