#include "lvdrv/ptybridge/bridge.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "lvdrv/config/port_files.h"
#include "lvdrv/ptybridge/link_folder.h"
#include "platform/os/store_paths.h"
#include "platform/registry/registry.h"
#include "platform/time/time_constants.h"

namespace lvdrv::ptybridge {
namespace {

constexpr int kMaxCom = 256;
// What the bridge holds for each port: its pty's master.
constexpr int kFilesPerPort = 1;
// Numbers of ptys let go of, kept at most at once (a descriptor each).
constexpr std::size_t kNumbersKeptMost = 256;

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

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

Bridge::Bridge(kernel::DriverObject& driver)
    : driver_(driver), log_(lv::timing::Scaled(lv::timing::kDrvPtyRepeatWindow)) {}

std::string Bridge::LinkFolder() { return lv::os::RunDir() + "/dev"; }

bool Bridge::Start(std::string& error) {
  const std::string folder = LinkFolder();
  std::string why;
  if (!lv::os::EnsurePrivateDir(folder, &why)) {
    error = "cannot use " + folder + ": " + why;
    return false;
  }
  // The folder is ours: links in it name ptys of an earlier run (one that
  // crashed, say), whose numbers other programs' terminals have now.
  if (int stale = RemoveStaleLinks(folder); stale > 0) {
    std::fprintf(stderr, "lvdrvd: removed %d link%s an earlier run left in %s\n", stale, stale == 1 ? "" : "s",
                 folder.c_str());
  }
  // A session that reads the watcher's events the bridge must act on wakes it.
  if (!watcher_.Open(error, [this] { Wake(); })) return false;
  epoll_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event inotify_event{EPOLLIN, {}}, wake_event{EPOLLIN, {}};
  if (epoll_fd_ < 0 || wake_fd_ < 0 || ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, watcher_.Fd(), &inotify_event) != 0 ||
      ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, wake_fd_, &wake_event) != 0) {
    error = "no event loop for the ptys";
    watcher_.Close();
    CloseFd(epoll_fd_);
    CloseFd(wake_fd_);
    return false;
  }
  // The numbers kept (beyond the first) leave free the room the driver
  // keeps beside its ports.
  retired_ = std::make_unique<RetiredPtys>(lv::timing::Scaled(lv::timing::kDrvPtyNumberHold), kNumbersKeptMost,
                                           [this] { return FilesKeptBesidePortsLocked(driver_); });
  context_ = std::make_unique<PtyPortContext>(PtyPortContext{driver_, folder, SessionRecovery(), watcher_, log_,
                                                             [this] {
                                                               sessions_ended_.store(true);
                                                               Wake();
                                                             },
                                                             hang_up_lock_, *retired_});
  started_ = true;
  InstallAddHook(true);
  Rescan();
  loop_ = std::thread([this] { Loop(); });
  return true;
}

void Bridge::Stop() {
  if (!started_) return;
  InstallAddHook(false);
  stopping_.store(true);
  Wake();
  if (loop_.joinable()) loop_.join();
  std::map<int, std::unique_ptr<PtyPort>> ports;
  {
    std::lock_guard lock(mutex_);
    ports.swap(ports_);
  }
  for (auto& [com, port] : ports) port->RequestStop();  // all at once, then each is waited for
  // The numbers kept go now, and so do those of the ptys closed next.
  retired_->ReleaseAll();
  ports.clear();
  watcher_.Close();
  CloseFd(epoll_fd_);
  CloseFd(wake_fd_);
  log_.Flush(true);
  started_ = false;
}

void Bridge::Wake() {
  std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(wake_fd_, &one, sizeof one);
}

void Bridge::InstallAddHook(bool install) {
  std::lock_guard lock(driver_.front_end_lock);
  driver_.front_end_port_added = nullptr;
  driver_.front_end_port_removed = nullptr;
  driver_.front_end_files.store(0);
  if (!install) return;
  driver_.front_end_port_added = [this](DWORD com) { return PortAdded(static_cast<int>(com)); };
  driver_.front_end_port_removed = [this](DWORD com) { PortRemoved(static_cast<int>(com)); };
  driver_.front_end_files.store(kFilesPerPort);
}

PtyPort& Bridge::PortLocked(int com) {
  auto& port = ports_[com];
  if (!port) port = std::make_unique<PtyPort>(*context_, com);
  return *port;
}

void Bridge::MakePtyLocked(PtyPort& port, bool say_out_of_files) {
  if (port.Serving() || port.HasPty()) return;
  const std::string before = port.Failure();
  std::string error;
  // Tried again every rescan; said once until the reason changes.
  if (!port.MakePty(error) && error != before && (say_out_of_files || !port.OutOfFiles())) {
    std::fprintf(stderr, "lvdrvd: COM%d has no pty: %s\n", port.Com(), error.c_str());
  }
}

void Bridge::Rescan() {
  std::vector<std::unique_ptr<PtyPort>> gone;
  {
    std::lock_guard lock(mutex_);
    if (!context_) return;
    for (int com = 1; com <= kMaxCom; ++com) {
      bool mapped = driver_.objects.HasLink("\\DosDevices\\COM" + std::to_string(com));
      auto it = ports_.find(com);
      if (mapped) {
        MakePtyLocked(PortLocked(com), true);
      } else if (it != ports_.end()) {
        gone.push_back(std::move(it->second));
        ports_.erase(it);
      }
    }
  }
  for (auto& port : gone) port->RequestStop();
  for (auto& port : gone) port->AwaitSession();
  // The ptys close (and their links go) under the lock, where a port of
  // the same number added meanwhile makes its link: a link is removed
  // only while it names the removed port's own pty.
  std::lock_guard lock(mutex_);
  for (auto& port : gone) port->ClosePty();
}

NTSTATUS Bridge::PortAdded(int com) {
  std::lock_guard lock(mutex_);
  PtyPort& port = PortLocked(com);
  MakePtyLocked(port, false);
  if (port.Serving() || port.HasPty()) return STATUS_SUCCESS;
  if (!port.OutOfFiles()) return STATUS_INSUFFICIENT_RESOURCES;
  // No descriptor for its pty: the driver takes the port down again and
  // names it.
  ports_.erase(com);
  return STATUS_TOO_MANY_OPENED_FILES;
}

void Bridge::PortRemoved(int com) {
  std::unique_ptr<PtyPort> gone;
  {
    std::lock_guard lock(mutex_);
    auto it = ports_.find(com);
    if (it == ports_.end()) return;
    gone = std::move(it->second);
    ports_.erase(it);
  }
  gone.reset();  // its pty and link go now, not at the next rescan
}

bool Bridge::ServeSlaveEvents() {
  bool unsure = false;
  auto changed = watcher_.TakeChanges(unsure);
  if (changed.empty()) return unsure;
  std::lock_guard lock(mutex_);
  for (auto [com, watch] : changed) {
    auto it = ports_.find(com);
    if (it != ports_.end()) it->second->OnSlaveEvents(watch);
  }
  return unsure;
}

void Bridge::ReapSessions() {
  std::lock_guard lock(mutex_);
  for (auto& [com, port] : ports_) port->ReapSession();
}

void Bridge::Loop() {
  const auto period = lv::timing::Scaled(lv::timing::kDrvPtyRescan);
  auto next_rescan = std::chrono::steady_clock::now() + period;
  bool unsure = false;
  while (!stopping_.load()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next_rescan - std::chrono::steady_clock::now());
    // A close not yet known to be a slave's last is looked at again soon.
    if (unsure) left = std::min(left, std::chrono::milliseconds(1));
    // A number kept is given back when its hold is over.
    if (auto due = retired_->Sweep()) {
      left = std::min(left, std::chrono::ceil<std::chrono::milliseconds>(*due - std::chrono::steady_clock::now()));
    }
    epoll_event events[4];
    ::epoll_wait(epoll_fd_, events, 4, static_cast<int>(std::max<long long>(left.count(), 0)));
    std::uint64_t count = 0;
    [[maybe_unused]] auto n = ::read(wake_fd_, &count, sizeof count);
    if (stopping_.load()) break;
    // The slaves' events first, then the ends of sessions: a program that
    // opened a slave while its port's session ended is found either way.
    unsure = ServeSlaveEvents();
    if (sessions_ended_.exchange(false)) ReapSessions();
    if (std::chrono::steady_clock::now() >= next_rescan) {
      Rescan();
      log_.Flush();
      next_rescan = std::chrono::steady_clock::now() + period;
    }
  }
}

}  // namespace lvdrv::ptybridge
