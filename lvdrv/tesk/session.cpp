#include "lvdrv/tesk/session.h"

#include <chrono>
#include <thread>

#include "lvdrv/config/port_files.h"
#include "lvdrv/link/link.h"
#include "lvdrv/main/driver.h"
#include "lvdrv/main/event_codes.h"
#include "lvdrv/serial/serial.h"
#include "lvdrv/sio/commands.h"
#include "platform/time/time_constants.h"

namespace lvdrv {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds kCloseStep{20};

bool BothUp(const PortExtension& port) { return port.command.Connected() && port.data.Connected(); }

void InstallHooks(PortExtension& port) {
  std::lock_guard lock(port.hooks_mutex);
  port.command_receiver = [&port](const std::uint8_t* bytes, std::size_t length) {
    sio::SioCommandReceive(port, bytes, length);
  };
  port.wake_keepalive = [&port] { port.poll_thread.wake.Release(); };
}

// Waits out a reconnect in progress (the keep-alive thread sees the
// closing flag and stops), bounded by one reconnect attempt; then the
// flag is cleared whatever happened, so close never hangs on it.
void EndReconnect(PortExtension& port) {
  auto limit = std::chrono::steady_clock::now() + lv::timing::Scaled(lv::timing::kDrvReconnectConnectTimeout) * 2 +
               lv::timing::Scaled(lv::timing::kDrvReconnectPause);
  while ((port.flags.load() & kPortReconnecting) != 0 && std::chrono::steady_clock::now() < limit) {
    port.poll_thread.wake.Release();
    std::this_thread::sleep_for(kCloseStep);
  }
  port.flags.fetch_and(~kPortReconnecting);
}

// The server's output queue: asks until three answers in a row say 0 or
// the same count comes six times. A 0 counts only once our own TX ring is
// empty and the sender idle, else bytes already reported written would be
// dropped; such an answer counts as a repeat instead. An answer that does
// not come in time on a connection that stays up (a busy server, a slow
// network) is asked for again: the queue may still be draining, and giving
// up would drop it. Six missed in a row end the wait. The last count.
int DrainServerOutput(PortExtension& port) {
  constexpr int kStuck = 6;
  int last = -1;
  int previous = -1;
  int repeats = 0;
  int missed = 0;
  while (port.command.Connected()) {
    auto count = sio::SioWaitOQueue(port, static_cast<DWORD>(lv::timing::kDrvCloseQueueWait.real.count()));
    if (!count) {
      if (++missed >= kStuck) break;
      continue;
    }
    missed = 0;
    last = *count;
    int key = *count == 0 && !serial::SerialTransmitIdle(port) ? 0x10000 : *count;
    repeats = key == previous ? repeats + 1 : 1;
    previous = key;
    if ((key == 0 && repeats >= 3) || repeats >= kStuck) break;
  }
  return last;
}

}  // namespace

bool LibReconnectMode(const PortExtension& port) { return port.globals->session_recovery != 0; }

NTSTATUS TeskOpen(PortExtension& port) {
  serial::SerialSessionReset(port);
  InstallHooks(port);
  port.traffic.store(false);
  port.link_lost.store(false);
  LinkSetOnDemandReads(port, false);
  // The session's descriptors never take what the store and programs on
  // the socket need; the connects make theirs within what is promised.
  if (!FilesSessionBegin(port)) return STATUS_INSUFFICIENT_RESOURCES;
  if (!LinkOpen(port) || !LinkSetEvent(port)) return STATUS_INSUFFICIENT_RESOURCES;
  if (NTSTATUS connected = LinkConnectStatus(port); !NT_SUCCESS(connected)) return connected;
  // The connect is traffic: a keep-alive tick now would find the session
  // silent before its first command had a reply.
  port.traffic.store(true);
  port.flags.fetch_or(kPortSessionOpen);
  if (auto status = sio::SioPortInit(port)) {
    std::lock_guard lock(port.cancel_lock);
    port.serial.modem_status = *status;
  }
  if (port.globals->resent_timeout != 0) sio::SioResentTimeOut(port);
  sio::SioTxFifo(port);
  sio::SioXonXoff(port);
  ThreadForceReadPoll(port);
  return STATUS_SUCCESS;
}

void TeskClose(PortExtension& port) {
  EndReconnect(port);
  // After the system's shutdown notification the connections are gone:
  // nothing is left to drain.
  if (port.command.Connected() && (port.flags.load() & kPortShutDown) == 0) {
    sio::SioFlush(port, sio::kFlushReceive);
    for (int i = 0; i < 10 && BothUp(port) && serial::LibRxBufferFreeSpace(port) < serial::LibRingBuffer::kSize - 1;
         ++i) {
      std::this_thread::sleep_for(kCloseStep);
      {
        std::lock_guard lock(port.cancel_lock);
        port.serial.rx.Flush();
      }
      ThreadForceReadPoll(port);
    }
  }
  int last = (port.flags.load() & kPortShutDown) == 0 ? DrainServerOutput(port) : -1;
  serial::LibTxBufferFlush(port);
  if (last > 0) {
    // The server's queue stopped draining (or its answers stopped coming):
    // what it holds of the program's bytes goes, and the event log says so.
    if (port.command.Connected()) LibErrorLog(*port.globals, kEventCloseDropped, port.config.com_name);
    sio::SioFlush(port, sio::kFlushBoth);
    for (int i = 0; i < 5; ++i) {
      auto count = sio::SioWaitOQueue(port, static_cast<DWORD>(lv::timing::kDrvCloseFlushWait.real.count()));
      if (!count || *count == 0) break;
      sio::SioFlush(port, sio::kFlushBoth);
    }
  }
  LinkDisconnect(port);
  LinkClose(port);
  LinkSetOnDemandReads(port, false);
  port.flags.fetch_and(~(kPortSessionOpen | kPortReconnecting));
  serial::SerialStopWriteTimer(port);
  serial::SerialSessionFree(port);
  FilesSessionEnd(port);
}

// Runs the open and close requests in order; the waiting MainOpen or
// MainClose takes the done semaphore after each. Purges queued by the
// serial engine run here too. When the thread ends, requests still queued
// are answered as failed opens.
void ThreadCtrl(PortExtension& port) {
  ThreadBlock& block = port.ctrl_thread;
  for (;;) {
    block.wake.Wait();
    while (auto request = block.Next()) {
      if (request->code == kCtrlOpen) {
        LinkClearInterrupt(port);
        // Checked after the clear: a cancel or unload from now on leaves
        // the abort signalled, one from before is seen here.
        bool refused = block.exit.load() || (request->irp && request->irp->IsCancelled()) ||
                       (port.flags.load() & kPortShutDown) != 0;
        NTSTATUS opened = refused ? STATUS_CANCELLED : TeskOpen(port);
        port.open_status.store(opened);
        if (!NT_SUCCESS(opened)) TeskClose(port);
      } else if (request->code == kCtrlClose) {
        TeskClose(port);
      } else if (request->code == kCtrlPurge) {
        serial::IoctlRunPurges(port);
        continue;
      } else if (request->code == kCtrlDrainWait) {
        serial::IoctlRunDrainWaits(port);
        continue;
      } else {
        continue;
      }
      block.done.Release();
    }
    if (block.exit.load()) break;
  }
  for (auto& left : block.CloseList()) {
    if (left.code == kCtrlOpen || left.code == kCtrlClose) block.done.Release();
  }
}

void ThreadWakeupReadPoll(PortExtension& port) {
  bool wake = false;
  {
    std::lock_guard lock(port.cancel_lock);
    serial::SerialState& s = port.serial;
    wake = s.rx_starved && s.rx.FreeSpace() >= serial::kReceiveChunk;
    if (wake) s.rx_starved = false;
  }
  if (wake) port.read_poll_thread.wake.Release();
}

void ThreadForceReadPoll(PortExtension& port) { port.read_poll_thread.wake.Release(); }

// Reads while the ring has room for a whole receive and data is there;
// the reactor wakes the thread when more arrives, a reader that makes room
// when the ring was too full. Each receive and its store happen with the
// receive side held, so that a bridge reading on demand sees the stream
// in order.
void ThreadReadPoll(PortExtension& port) {
  ThreadBlock& block = port.read_poll_thread;
  std::uint8_t buffer[serial::kReceiveChunk];
  for (;;) {
    block.wake.Wait();
    if (block.exit.load()) break;
    bool stored = false;
    while ((port.flags.load() & kPortSessionOpen) != 0) {
      auto receive = LinkLockReceive(port);
      {
        std::lock_guard lock(port.cancel_lock);
        port.serial.rx_starved = port.serial.rx.FreeSpace() < serial::kReceiveChunk;
        if (port.serial.rx_starved) break;
      }
      long got = LinkReadData(port, buffer, serial::kReceiveChunk);
      if (got <= 0) break;
      serial::LibRxBufferSaveData(port, buffer, static_cast<std::size_t>(got));
      stored = true;
    }
    if (stored) LinkSignalAttention(port);
  }
}

}  // namespace lvdrv
