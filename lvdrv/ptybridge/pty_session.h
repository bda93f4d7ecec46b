// The open side of a pty port: one program holds the slave and the port
// is open. Runs on the port's thread until the slave's last close, a stop,
// or the loss of the port's connection for good.
//
// A session serves one epoch of the slave (SlaveTimeline): the bytes written
// from the program's open to the slave's last close, and nothing a
// program that opens the slave after that close writes. At that close
// the session takes what is left of its epoch in the master, sends it,
// and ends; the bytes the device sends meanwhile go nowhere, and what the
// program left unread in the slave is dropped, as a real port drops what
// came while nobody held it.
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
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "lvdrv/ptybridge/port_handle.h"
#include "lvdrv/ptybridge/port_settings.h"
#include "lvdrv/ptybridge/pty_modes.h"
#include "lvdrv/ptybridge/repeat_limiter.h"
#include "lvdrv/ptybridge/slave_watch.h"

namespace lvdrv::ptybridge {

// A session's eventfd (its wake-up, also a stop's), closed with its last
// owner: the session, the port that wakes it, or a write whose completion
// comes after the session ended.
struct SessionWake {
  int fd = -1;
  SessionWake() = default;
  SessionWake(const SessionWake&) = delete;
  SessionWake& operator=(const SessionWake&) = delete;
  ~SessionWake();
};

class PtySession {
 public:
  // kMixed: the epoch ended, but a program that opened the slave after its
  // last close wrote before the epoch's last bytes were read, so bytes of
  // both went out together: that program must be hung up.
  enum class End { kSlaveClosed, kStopped, kPortLost, kMixed };

  // `log`: lvdrvd's messages; `slave`: the slave's watch, and `epoch` the
  // number of the epoch served (among the slave's ends); `carried`: status
  // bits of the master an earlier session read that may be this program's.
  PtySession(PortHandle& port, int com, int master_fd, bool recovery, const std::atomic<bool>& stop,
             RepeatLimiter& log, SlaveWatch& slave, std::uint64_t epoch, std::uint8_t carried);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Before the port opens (which takes a few round trips to the device):
  // takes the bytes of the epoch that wait in the pty already, so that
  // those of a program that wrote and closed at once are read before a
  // program that opens the port next writes. What the program set or
  // flushed meanwhile is taken up by Begin.
  void Gather();
  // Once the port is open (`wake`: the session's eventfd, for a stop and
  // the watcher's news): sets the port up from the slave's modes and the
  // win.ini line, and drops what the device kept from before the port
  // opened; false when the port does not take them (it is gone).
  bool Begin(std::shared_ptr<SessionWake> wake);
  End Run();
  // Status bits read at the epoch's end that may be the next program's.
  std::uint8_t CarriedStatus() const { return carried_; }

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
    std::shared_ptr<SessionWake> wake;  // the session's (also a stop's)
  };

  // One read on demand: the bytes for the master and the socket to watch.
  void ReadFromPort();
  void StartWrite();
  // A write that may start now: none waits for the connection to come back.
  bool WriteMayStart() const;
  // False when the write shows the session lost for good.
  bool TakeWriteResult();
  // How the epoch stands now; `hung_up`: the master showed its hang-up.
  SlaveTimeline::View Look(bool hung_up = false);
  // Reads a packet of the master; false when the slave is gone.
  bool ReadMaster();
  // Looks whether the epoch ended around the last read of its bytes.
  void CheckLastRead();
  // A write's event comes a moment after its bytes can be read: after a
  // read, the master found empty at a look counts what the look saw as
  // read, until a look finds no event more (then it is settled).
  void ConfirmRead();
  // Takes a status packet only, leaving the program's bytes where they
  // are; false when the slave is gone.
  bool ReadMasterStatus();
  // A status read while the epoch ran: acted on, or kept for the next
  // program when one opened the slave since the epoch's end.
  void TakeStatus(std::uint8_t status);
  void WriteMaster();
  void OnStatus(std::uint8_t status);
  void OnModesChanged();
  // Sends what differs from the settings in force (all with `force`) and
  // writes the settings in force back when the port refused some.
  void Apply(const PtyModes& wanted, bool force);
  bool Set(DWORD code, const Bytes& input, const char* what);
  bool Purge(DWORD code, DWORD mask);
  // tcflush(TCIFLUSH): what came from the device up to now is dropped, and
  // the device drops what it holds for us. The port's receive settle is
  // not waited for, so the program's next bytes go at once.
  void FlushReceive();
  // tcflush(TCOFLUSH): what the bridge holds and the write in flight are
  // dropped, and the port purges its transmit side.
  void FlushTransmit();
  // The slave's last close ended the epoch: its last bytes are taken from
  // the master and go out; nothing of a later program is.
  End FinishEpoch();
  // What the program left unread in the slave goes.
  void ClearSlaveInput();
  // Reads what is left of the epoch in the master.
  void TakeEpochTail();
  // Reads what the master holds of an epoch whose bytes are all read: the
  // statuses the program left.
  void TakeEpochStatus();
  // What the program wrote goes out, unless the device takes nothing, or
  // the connection stays down, for a while.
  void DrainToPort();
  bool AwaitWrite(Clock::duration limit);
  // Waits for the retry time of a write that ended for want of a
  // connection, or until the connection comes back, or a stop.
  void AwaitReconnect();
  bool FinishWriteInFlight(Clock::duration stall, std::size_t& dropped);
  // The port's ring keeps what it took while the device is away (or a
  // reconnect's flush is not answered yet), and the port's close drops
  // it: while the port holds such bytes, waits up to `stall` for the
  // device to come back and take them. False if it did not, with what the
  // port still held then in `held`.
  bool AwaitHeldOutput(Clock::duration stall, std::size_t& held);
  // The port's state bits (kBridge*), 0 when it does not tell.
  DWORD PortState();

  PortHandle& port_;
  const int com_;
  const int master_fd_;
  const bool recovery_;
  const std::atomic<bool>& stop_;
  RepeatLimiter& log_;
  SlaveWatch& slave_;
  const std::uint64_t epoch_;
  IniLine ini_;  // the port's win.ini line, read as the port opens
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
  bool port_open_ = false;  // Begin came: the port takes requests
  // For Run's next turn: the master hung up; the watcher may know more of
  // the epoch.
  bool hung_up_ = false;
  bool look_ = true;
  // Bytes were read and the watcher not asked since.
  bool read_unchecked_ = false;
  // The watcher's event count when the master was last found empty:
  // every byte of a write seen by then has been read.
  std::uint64_t read_up_to_ = 0;
  // The event count of the session's last look at the master's reads.
  std::uint64_t seen_ = 0;
  // Bytes were read whose writes' events may come later; the event count
  // at the last such confirmation.
  bool unconfirmed_ = false;
  std::uint64_t confirmed_at_ = 0;
  // The last poll found the master without bytes while a read waits to be
  // confirmed: Run confirms it after what the poll brought is passed on.
  bool confirm_due_ = false;
  bool mixed_ = false;
  std::uint8_t carried_ = 0;
};

}  // namespace lvdrv::ptybridge
