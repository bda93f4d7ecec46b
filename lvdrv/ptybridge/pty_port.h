// One mapped port as a pseudo-terminal: the slave is linked as
// <dir>/COMn, the bridge holds the master (in packet mode) and never a
// slave descriptor.
//
// Linux tells a master nothing when its slave is opened, so the slave is
// watched with inotify: an open opens the port; the master's hang-up (the
// last close of the slave) closes it. A program's open has succeeded
// before the port is tried, so a port that cannot be opened, or whose
// session dies for good, hangs up the slave instead: the master is closed
// and a fresh pty takes over the link.
//
// While open, bytes go both ways through the port's requests (reads on
// demand and writes); the slave's termios changes (reported through
// EXTPROC and TIOCPKT) become serial I/O controls, and tcflush becomes a
// purge. A stop cancels whatever the session waits for.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "lvdrv/kernel/device.h"
#include "lvdrv/ptybridge/port_handle.h"
#include "lvdrv/ptybridge/port_settings.h"

namespace lvdrv::ptybridge {

class PtyPort {
 public:
  // `recovery`: the driver reconnects lost sessions (SessionRecovery);
  // without it a lost connection is the end of the session.
  PtyPort(kernel::DriverObject& driver, int com, std::string link_dir, bool recovery);
  ~PtyPort() { Stop(); }
  PtyPort(const PtyPort&) = delete;
  PtyPort& operator=(const PtyPort&) = delete;

  bool Start(std::string& error);
  // Cancels what the port's thread waits for and tells it to end.
  void RequestStop();
  // RequestStop, then waits for the thread.
  void Stop();
  int Com() const { return com_; }
  std::string LinkPath() const;

 private:
  class Session;

  void Run();
  bool MakePty(std::string& error);
  void ClosePty();
  // Ends what a program holds of the slave and puts a fresh pty in place.
  void HangUp(const std::string& why);
  // inotify events; true when one is an open of the slave.
  bool TakeOpenEvents();
  bool MasterHungUp() const;
  // Serves programs holding the slave until none does; also one that
  // opened it while the previous one's close was still going on.
  void ServeOpenedSlave();
  // One program's session; how it ended.
  enum class Served { kSlaveClosed, kStopped, kHungUp };
  Served ServeOnce();

  kernel::DriverObject& driver_;
  const int com_;
  const std::string link_dir_;
  const bool recovery_;
  int master_fd_ = -1;
  int inotify_fd_ = -1;
  int wake_fd_ = -1;  // eventfd: stop, and completions of the session's requests
  std::string slave_path_;
  std::atomic<bool> stop_{false};
  // The handle of the session being served, so that a stop can cancel
  // what it waits for.
  std::mutex active_mutex_;
  PortHandle* active_ = nullptr;
  std::thread thread_;
};

}  // namespace lvdrv::ptybridge
