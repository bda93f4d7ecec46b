// The open side of a pty port: one program holds the slave and the port
// is open. Runs on the port's thread until the slave's last close, a stop,
// or the loss of the port's connection for good.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "lvdrv/ptybridge/port_handle.h"
#include "lvdrv/ptybridge/port_settings.h"
#include "lvdrv/ptybridge/pty_modes.h"

namespace lvdrv::ptybridge {

class PtySession {
 public:
  enum class End { kSlaveClosed, kStopped, kPortLost };

  PtySession(PortHandle& port, int com, int master_fd, int wake_fd, bool recovery, const std::atomic<bool>& stop);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Sets the port up from the slave's modes and the win.ini line; false
  // when the port does not take its timeouts (it is gone).
  bool Begin();
  End Run();

 private:
  // What the driver's threads report; shared so that a late completion
  // finds it alive.
  struct Completions {
    std::mutex mutex;
    bool write_done = false;
    NTSTATUS write_status = STATUS_SUCCESS;
    std::size_t write_information = 0;
    bool wait_done = false;
    int wake_fd = -1;  // our own duplicate
    ~Completions();
    void Wake() const;
  };

  void ReadFromPort();
  void StartWait();
  void StartWrite();
  // False when the write shows the session lost for good.
  bool TakeWriteResult();
  // Reads one packet from the master; false when the slave is gone.
  bool ReadMaster();
  void WriteMaster();
  void OnStatus(std::uint8_t status);
  void OnModesChanged();
  // Sends what differs from the settings in force (all with `force`) and
  // writes the settings in force back when the port refused some.
  void Apply(const PtyModes& wanted, bool force);
  bool Set(DWORD code, const Bytes& input, const char* what);
  void Purge(DWORD mask);
  // After the slave's last close: every byte the program wrote goes out.
  void DrainMaster();

  PortHandle& port_;
  const int com_;
  const int master_fd_;
  const bool recovery_;
  const std::atomic<bool>& stop_;
  const IniLine ini_;
  std::shared_ptr<Completions> completions_;
  PtyModes applied_;
  Bytes to_master_;
  std::size_t to_master_at_ = 0;
  Bytes to_port_;  // the write in flight, or waiting for a reconnect
  bool write_busy_ = false;
  bool write_retry_ = false;
  bool wait_busy_ = false;
  bool lost_ = false;
};

}  // namespace lvdrv::ptybridge
