// The open side of a pty port: one program holds the slave and the port
// is open. Runs on the port's thread until the slave's last close, a stop,
// or the loss of the port's connection for good.
//
// One poll set drives it: the pty master, the port's data connection
// (read on demand when the master can take more), the driver's attention
// eventfd (the connection came or went) and the completions of writes
// that did not end at once. Writes usually end at once: the driver sends
// them on this thread when its transmit side is idle.
//
// Flow control: while a write is in flight (the device is slow, or the
// connection is down and the driver reconnects) the program's bytes are
// not read, so its writes wait; nothing it wrote is dropped. The master's
// status packets (termios changes, tcflush) are taken all the while, so
// that a setting or a flush never waits behind a held write.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "lvdrv/ptybridge/port_handle.h"
#include "lvdrv/ptybridge/port_settings.h"
#include "lvdrv/ptybridge/pty_modes.h"
#include "lvdrv/ptybridge/repeat_limiter.h"

namespace lvdrv::ptybridge {

class PtySession {
 public:
  enum class End { kSlaveClosed, kStopped, kPortLost };

  // `wake_fd`: the session's eventfd (stop); `log`: lvdrvd's messages.
  PtySession(PortHandle& port, int com, int master_fd, int wake_fd, bool recovery, const std::atomic<bool>& stop,
             RepeatLimiter& log);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Sets the port up from the slave's modes and the win.ini line; false
  // when the port does not take them (it is gone).
  bool Begin();
  End Run();

 private:
  using Clock = std::chrono::steady_clock;

  // The end of a write the driver did not complete at once; shared, so
  // that a late completion finds it alive.
  struct WriteEnd {
    std::mutex mutex;
    bool done = false;
    bool starting = false;  // the bridge's thread is still in Start
    NTSTATUS status = STATUS_SUCCESS;
    std::size_t information = 0;
    int wake_fd = -1;  // our own duplicate of the port thread's eventfd (also stop)
    ~WriteEnd();
  };

  // One read on demand: the bytes for the master and the socket to watch.
  void ReadFromPort();
  void StartWrite();
  // A write that may start now: none waits for the connection to come back.
  bool WriteMayStart() const;
  // False when the write shows the session lost for good.
  bool TakeWriteResult();
  // Reads one packet from the master; false when the slave is gone.
  bool ReadMaster();
  // Takes a status packet only, leaving the program's bytes where they
  // are; false when the slave is gone.
  bool ReadMasterStatus();
  void WriteMaster();
  void OnStatus(std::uint8_t status);
  void OnModesChanged();
  // Sends what differs from the settings in force (all with `force`) and
  // writes the settings in force back when the port refused some.
  void Apply(const PtyModes& wanted, bool force);
  bool Set(DWORD code, const Bytes& input, const char* what);
  void Purge(DWORD mask);
  // tcflush(TCOFLUSH): what the bridge holds and the write in flight are
  // dropped, and the port purges its transmit side.
  void FlushTransmit();
  // After the slave's last close: what the program wrote goes out, unless
  // the device takes nothing, or the connection stays down, for a while.
  void DrainMaster();
  bool AwaitWrite(Clock::duration limit);
  // Waits for the retry time of a write that ended for want of a
  // connection, or until the connection comes back, or a stop.
  void AwaitReconnect();
  bool FinishWriteInFlight(Clock::duration stall, std::size_t& dropped);
  // The port's ring keeps what it took while the device is away, and the
  // port's close drops it: while the data connection is down, waits up to
  // `stall` for the device to come back and take it. False if it did not.
  bool AwaitHeldOutput(Clock::duration stall);
  bool DataConnected();

  PortHandle& port_;
  const int com_;
  const int master_fd_;
  const bool recovery_;
  const std::atomic<bool>& stop_;
  RepeatLimiter& log_;
  const IniLine ini_;
  std::shared_ptr<WriteEnd> write_end_;
  PtyModes applied_;
  // Port -> master.
  int attention_fd_ = -1;  // the driver's; not ours
  int data_fd_ = -1;       // the data connection's socket, -1: none to watch
  bool data_connected_ = false;
  bool read_wanted_ = true;
  Bytes to_master_;
  std::size_t to_master_at_ = 0;
  // Master -> port.
  Bytes to_port_;  // read from the master, not yet written
  kernel::IrpPtr write_irp_;
  bool write_busy_ = false;
  // The write in flight was cancelled by a transmit flush: what it did
  // not send is dropped on purpose.
  bool write_flushed_ = false;
  // A write ended for want of a connection: it goes again as soon as the
  // connection is back, or at the latest at this time.
  std::optional<Clock::time_point> retry_at_;
  bool lost_ = false;
};

}  // namespace lvdrv::ptybridge
