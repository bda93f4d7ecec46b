// The port configuration record and the port device's extension.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "lvdrv/kernel/device.h"
#include "lvdrv/kernel/timer.h"
#include "lvdrv/link/link_connection.h"
#include "lvdrv/serial/serial_state.h"
#include "lvdrv/thread/thread_block.h"

namespace lvdrv {

struct DriverGlobals;

// Record flags; the session bits live on while the port does.
inline constexpr DWORD kConfigDeviceCreated = 0x1;
inline constexpr DWORD kConfigLinkCreated = 0x2;
inline constexpr DWORD kPortClosing = 0x01000000;
inline constexpr DWORD kPortReconnecting = 0x02000000;
inline constexpr DWORD kPortSessionOpen = 0x10000000;
// Set by the system's shutdown notification: the port's session is over
// for good (no reconnect, no new open) and its waits on the device end.
inline constexpr DWORD kPortShutDown = 0x00100000;

// The names' buffers hold 80 bytes of wide characters, terminator included.
inline constexpr std::size_t kNameBufferChars = 80 / 2 - 1;

struct PortConfig {
  DWORD flags = 0;
  DWORD server_address = 0;  // first octet most significant
  DWORD port = 0;            // 1..16
  DWORD com_number = 0;      // 1..255, 0 for COM256
  BYTE transmission_mode = 0;
  BYTE fifo = 0;
  DWORD apid = 0;
  DWORD hwid = 0;
  kernel::DeviceObject* device = nullptr;
  std::string device_name;  // \Device\LVdrvN
  std::string link_name;    // \DosDevices\COMN
  std::string com_name;     // COMN, the insertion string of the port's events
};

// The COM number as names carry it (COM256 is kept as 0).
inline DWORD ComNameNumber(DWORD com_number) { return com_number == 0 ? 256 : com_number; }

// Requests to the open/close thread.
inline constexpr int kCtrlOpen = 0;
inline constexpr int kCtrlClose = 2;
inline constexpr int kCtrlPurge = 3;
inline constexpr int kCtrlDrainWait = 4;

struct PortExtension {
  PortExtension();
  ~PortExtension();
  // Its four events were made (each takes a descriptor).
  bool EventsMade() const;

  PortConfig config;
  DriverGlobals* globals = nullptr;
  std::atomic<DWORD> flags{0};  // the record's flags while the port lives

  link::LinkConnection data;
  link::LinkConnection command;
  // Signalled by close and unload: connects and sends give up at once.
  int abort_fd = -1;
  // Set by every receive on either connection and every data send.
  std::atomic<bool> traffic{false};
  // The session's connection is lost and the event log says so; the
  // reconnect logs it back. Set before the log: without session recovery
  // no write starts from then on.
  std::atomic<bool> link_lost{false};
  // The session counts among those holding their descriptors
  // (FilesSessionBegin); under kernel::FilesLock.
  bool session_counted = false;
  // Why the last open failed, for MainOpen (set by the open/close thread).
  std::atomic<NTSTATUS> open_status{STATUS_SUCCESS};
  // The pty bridge reads the data connection itself, on demand (a private
  // request), instead of the receive thread. `bridge_attention` (an
  // eventfd) tells it to ask again: the data connection came or went, or
  // the receive thread stored bytes in the RX ring meanwhile.
  std::atomic<bool> on_demand_reads{false};
  int bridge_attention = -1;
  // Hooks of the command protocol and the keep-alive thread, installed when
  // they exist: bytes of the command connection, and a lost connection.
  // Guarded by hooks_mutex, since the reactor thread calls them.
  std::mutex hooks_mutex;
  std::function<void(const std::uint8_t*, std::size_t)> command_receiver;
  std::function<void()> wake_keepalive;

  // The cancel lock: the serial state, the command slot and the session
  // flags' changes; `changed` tells waiters that a reply or an answer came
  // or the slot was freed.
  std::mutex cancel_lock;
  std::condition_variable changed;
  // Tells the read-request thread that bytes came into the RX ring, its
  // read was cancelled or the thread is to end (under the cancel lock).
  std::condition_variable rx_changed;
  serial::SerialState serial;
  std::mutex timeouts_lock;
  serial::SerialTimeouts timeouts;
  // The write total timeout of the current write (TeskWriteTimeout), run
  // on the driver's timer thread, whatever the transmit thread does.
  kernel::Timer write_timer;
  kernel::Dpc write_timeout_dpc;

  // The five threads: open/close (also runs purges), receive, keep-alive
  // and reconnect, transmit, read requests.
  ThreadBlock ctrl_thread;
  ThreadBlock read_poll_thread;
  ThreadBlock poll_thread;
  ThreadBlock write_thread;
  ThreadBlock read_thread;
  std::string map_value;     // the SERIALCOMM value this port wrote, or empty
};

}  // namespace lvdrv
