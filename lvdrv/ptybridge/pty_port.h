// One mapped port as a pseudo-terminal: the slave is linked as
// <dir>/COMn, the bridge holds the master (in packet mode) and never a
// slave descriptor. An idle port costs its master and a watch on each of
// the bridge's two inotify instances, nothing more.
//
// A program's open of the slave (seen by the bridge's watcher) starts a
// session thread, which opens the port and serves the program's epoch
// (SlaveTimeline) until the slave's last close: the bytes it wrote before
// that close go out, the port closes, and a program that opened the
// slave meanwhile is served next with a port session of its own (also
// one that wrote and closed again: its bytes go out too). A program's
// open has succeeded before the port is tried, so a port that cannot be
// opened, or whose session dies for good, hangs up the slave instead: a
// fresh pty takes over the link (the link is replaced before the old
// master closes, so it never names a freed pty number) and the old pty
// is retired: its master closes, and its number stays taken for an open
// that read the link just before (RetiredPtys).
//
// While open, bytes go both ways through the port's requests (reads on
// demand and writes); the slave's termios changes (reported through
// EXTPROC and TIOCPKT) become serial I/O controls, and tcflush becomes a
// purge. A stop cancels whatever the session waits for.
//
// Threads: MakePty, OnSlaveEvents, ReapSession and the getters run on the
// bridge's side under the bridge's lock and touch the pty only while no
// session runs; the session thread owns it while it runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "lvdrv/kernel/device.h"
#include "lvdrv/ptybridge/port_handle.h"
#include "lvdrv/ptybridge/pty_session.h"
#include "lvdrv/ptybridge/pty_watcher.h"
#include "lvdrv/ptybridge/repeat_limiter.h"
#include "lvdrv/ptybridge/retired_ptys.h"
#include "lvdrv/ptybridge/slave_watch.h"

namespace lvdrv::ptybridge {

// What the bridge lends each of its ports.
struct PtyPortContext {
  kernel::DriverObject& driver;
  std::string link_dir;
  // The driver reconnects lost sessions (SessionRecovery); without it a
  // lost connection is the end of the session.
  bool recovery = true;
  PtyWatcher& watcher;
  RepeatLimiter& log;
  // Called by a session thread as it ends: the bridge reaps it.
  std::function<void()> session_ended;
  // Ports hang up one at a time (HangUp).
  std::mutex& hang_up_lock;
  // Where the ptys the port lets go of keep their numbers for a while.
  RetiredPtys& retired;
};

class PtyPort {
 public:
  PtyPort(const PtyPortContext& context, int com);
  ~PtyPort() { Stop(); }
  PtyPort(const PtyPort&) = delete;
  PtyPort& operator=(const PtyPort&) = delete;

  // Makes a pty and points the link at it: the first, or again after a
  // failure. False with the reason (kept in Failure()).
  bool MakePty(std::string& error);
  bool HasPty() const { return master_fd_ >= 0; }
  // Why the last MakePty failed; empty once one succeeded.
  const std::string& Failure() const { return failure_; }
  // The last MakePty found no descriptor left for the pty.
  bool OutOfFiles() const { return out_of_files_; }
  // A session thread runs (or has ended and is not reaped yet).
  bool Serving() const { return session_.joinable(); }

  // The slave of the pty with this watch was opened, closed or let go
  // of: a session that runs looks at it, else an epoch that wants serving
  // gets a session.
  void OnSlaveEvents(int watch);
  // Joins a session that has ended; a program that opened the slave while
  // that session closed or hung up is served next.
  void ReapSession();

  // Cancels what the session waits for and tells it to end.
  void RequestStop();
  // RequestStop, then waits for the session and removes the pty and link.
  void Stop();
  // Waits for the session of a port asked to stop.
  void AwaitSession();
  // Closes the pty (retired: its number stays taken while there is room);
  // its link goes only while it still names that pty.
  void ClosePty();
  int Com() const { return com_; }
  std::string LinkPath() const;

 private:
  enum class Served { kSlaveClosed, kStopped, kHungUp };

  // An epoch of the slave wants a session: one that ended with bytes
  // written in it, or the one running (ended epochs that wrote nothing
  // are passed over).
  bool EpochDue(SlaveWatch& slave);
  void ServeIfDue();
  void WakeSession();
  void StartSession();
  // One program's turn: its session, which takes the program's bytes
  // already in the pty before the port opens, and the port it opens.
  struct Turn {
    explicit Turn(kernel::DriverObject& driver) : port(driver) {}
    PortHandle port;
    std::unique_ptr<PtySession> session;
  };

  // The session thread.
  void Serve();
  // The turn of the epoch served next, its bytes in the pty taken.
  std::unique_ptr<Turn> NextTurn(SlaveWatch& slave);
  // One program's session; how it ended. Once the port is open the
  // session's own watch takes the slave over, for the rest of the row.
  // `next`: the next program's turn, when one was due as the port closed.
  Served ServeOnce(SlaveWatch& slave, Turn& turn, std::unique_ptr<Turn>& next);
  // The session's eventfd (also what a stop writes to), made within what
  // the port's open promised, or none with the reason in `error`.
  std::shared_ptr<SessionWake> MakeSessionWake(PortHandle& port, int& error);
  void CloseSessionWake();
  // Ends what a program holds of the slave and puts a fresh pty in place.
  void HangUp(const std::string& why);

  const PtyPortContext& context_;
  const int com_;
  int master_fd_ = -1;
  int watch_ = -1;
  std::string slave_path_;
  std::string failure_;
  bool out_of_files_ = false;
  std::atomic<bool> stop_{false};
  // The handle of the session being served and the session's eventfd, so
  // that a stop can cancel what it waits for and wake it.
  std::mutex active_mutex_;
  PortHandle* active_ = nullptr;
  std::shared_ptr<SessionWake> wake_;
  std::thread session_;
  std::atomic<bool> session_done_{false};
  // The number of the epoch served next (of the pty with watch_).
  std::uint64_t next_epoch_ = 0;
  // The master's status (tcflush, termios changes) an ending session read
  // that may be the next program's: the next session acts on it.
  std::uint8_t carried_status_ = 0;
};

}  // namespace lvdrv::ptybridge
