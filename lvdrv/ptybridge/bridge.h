// The pseudo-terminal bridge of lvdrvd: a pty per mapped port, its slave
// linked as $LV_RUNDIR/dev/COMn, for programs that open serial devices
// the Linux way. Ports added or removed at run time are followed.
//
// One thread and one inotify instance (PtyWatcher) serve every port,
// whatever their number: the thread waits (epoll) for opens and closes of
// any slave and ends of sessions, and rescans the ports every second. Only
// a port a program holds open has a thread of its own, its session, and an
// inotify instance of its own that counts its slave's writes (SlaveWatch).
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "lvdrv/kernel/device.h"
#include "lvdrv/ptybridge/pty_port.h"
#include "lvdrv/ptybridge/pty_watcher.h"
#include "lvdrv/ptybridge/repeat_limiter.h"
#include "lvdrv/ptybridge/retired_ptys.h"

namespace lvdrv::ptybridge {

class Bridge {
 public:
  explicit Bridge(kernel::DriverObject& driver);
  ~Bridge() { Stop(); }
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // The folder of the links: $LV_RUNDIR/dev.
  static std::string LinkFolder();
  // Makes the folder (removing the links an earlier run left there), the
  // ptys of the ports there are and the bridge's thread; false with a
  // message when the folder or the inotify instance cannot be made.
  // Started before the driver, it makes each port's pty as the driver
  // makes the port, so that the two share the open-file limit.
  bool Start(std::string& error);
  void Stop();
  // Brings the ptys in line with the ports now (also done every second):
  // a new port gets its pty, a removed one loses it, and a port whose pty
  // could not be made is tried again.
  void Rescan();

 private:
  void Loop();
  // Hands the slaves' opens, closes and ends to their ports; true while a
  // close is not yet known to be a last one.
  bool ServeSlaveEvents();
  void ReapSessions();
  // The driver, for each port it makes (at start or on an add request):
  // its pty is made at once; a failure fails the request. Without a
  // descriptor for the pty, the entry goes and STATUS_TOO_MANY_OPENED_FILES
  // tells the driver to take the port down again.
  NTSTATUS PortAdded(int com);
  // The driver, for a port a remove request took down: its pty goes at
  // once, so that its descriptor serves the next add.
  void PortRemoved(int com);
  // Under mutex_: the port's entry, made when missing.
  PtyPort& PortLocked(int com);
  // Under mutex_: makes the port's pty when it has none; a failure is said
  // once per reason (for want of a descriptor only with `say_out_of_files`).
  void MakePtyLocked(PtyPort& port, bool say_out_of_files);
  void Wake();
  void InstallAddHook(bool install);

  kernel::DriverObject& driver_;
  RepeatLimiter log_;
  PtyWatcher watcher_;
  std::unique_ptr<RetiredPtys> retired_;
  std::unique_ptr<PtyPortContext> context_;
  int epoll_fd_ = -1;
  int wake_fd_ = -1;  // stop, and sessions that ended
  std::mutex mutex_;  // the ports; every PtyPort call but the session's own
  std::mutex hang_up_lock_;
  std::map<int, std::unique_ptr<PtyPort>> ports_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> sessions_ended_{false};  // a session ended since the loop reaped them
  bool started_ = false;
  std::thread loop_;
};

}  // namespace lvdrv::ptybridge
