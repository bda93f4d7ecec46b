// The keep-alive and reconnect thread of a port, and the start and stop
// of the port's five threads.
#include <chrono>

#include "lvdrv/link/link.h"
#include "lvdrv/main/driver.h"
#include "lvdrv/main/event_codes.h"
#include "lvdrv/serial/serial.h"
#include "lvdrv/sio/commands.h"
#include "lvdrv/tesk/session.h"
#include "platform/time/time_constants.h"

namespace lvdrv {
namespace {

bool BothUp(const PortExtension& port) { return port.command.Connected() && port.data.Connected(); }

// The first sight of a lost connection: the event log says so once per
// loss; with session recovery what the port has to send waits for the
// reconnect.
void NoteLinkLost(PortExtension& port) {
  if (LibReconnectMode(port)) serial::SerialHoldTransmit(port);
  if (!port.link_lost.exchange(true)) LibErrorLog(*port.globals, kEventLinkLost, port.config.com_name);
}

// The reconnect is complete: the held bytes go, and the event log says so.
void NoteLinkBack(PortExtension& port) {
  serial::SerialReleaseTransmit(port);
  if (port.link_lost.exchange(false)) LibErrorLog(*port.globals, kEventLinkBack, port.config.com_name);
}

// After a reconnect: the settings again, in the order the server expects.
// True once the server answered the flush: only then may data go, since
// the flush drops what the server holds. (Exchanges of 47 and 53 still
// waiting belong to the old command connection and end by themselves.)
bool ResendSettings(PortExtension& port) {
  if (auto status = sio::SioPortInit(port)) {
    std::lock_guard lock(port.cancel_lock);
    port.serial.modem_status = *status;
  }
  if (port.globals->resent_timeout != 0) sio::SioResentTimeOut(port);
  sio::SioXonXoff(port);
  sio::SioTxFifo(port);
  bool flushed = sio::SioFlush(port, sio::kFlushBoth);
  ThreadForceReadPoll(port);
  return flushed;
}

// One reconnect attempt; true when both connections are up again. What
// the port has to send stays for the new connection.
bool Reconnect(PortExtension& port) {
  port.flags.fetch_or(kPortReconnecting);
  LinkDisconnect(port);
  {
    std::lock_guard lock(port.cancel_lock);
    port.serial.command.reassembler.Reset();
  }
  if (LinkConnect(port)) return true;
  LinkDisconnect(port);
  return false;
}

}  // namespace

void ThreadPoll(PortExtension& port) {
  ThreadBlock& block = port.poll_thread;
  const auto pause = lv::timing::Scaled(lv::timing::kDrvReconnectPause);
  for (;;) {
    if ((port.flags.load() & kPortReconnecting) == 0) block.wake.Wait(lv::timing::Scaled(lv::timing::kDrvKeepAliveSilence));
    if (block.exit.load()) break;
    const DWORD flags = port.flags.load();
    // After the system's shutdown notification a port never reconnects.
    const bool closing = (flags & (kPortClosing | kPortShutDown)) != 0;
    if ((flags & kPortSessionOpen) == 0 || closing) {
      // A close ends a reconnect: nothing else would clear the flag.
      port.flags.fetch_and(~kPortReconnecting);
      if ((flags & kPortSessionOpen) == 0) continue;
    }
    if (LibReconnectMode(port) && !closing) {
      if (!BothUp(port)) {
        NoteLinkLost(port);
        if (Reconnect(port) && ResendSettings(port)) {
          NoteLinkBack(port);
          port.flags.fetch_and(~kPortReconnecting);
        } else {
          // Also a flush left unanswered: the next attempt starts afresh.
          LinkDisconnect(port);
          block.wake.Wait(pause);
        }
        continue;
      }
      if (!port.traffic.load()) sio::SioLstatus(port);
      port.traffic.store(false);
      port.flags.fetch_and(~kPortReconnecting);
      if (!BothUp(port)) {
        block.wake.Wait(pause);
        continue;
      }
    } else if (!BothUp(port)) {
      if (!closing) NoteLinkLost(port);
      continue;
    }
    sio::SioPollAnswer(port);
  }
}

bool TeskStartThreads(PortExtension& port) {
  bool started = ThreadCreate(port.ctrl_thread, [&port] { ThreadCtrl(port); }) &&
                 ThreadCreate(port.read_poll_thread, [&port] { ThreadReadPoll(port); }) &&
                 ThreadCreate(port.poll_thread, [&port] { ThreadPoll(port); }) &&
                 ThreadCreate(port.write_thread, [&port] { serial::ThreadWrite(port); }) &&
                 ThreadCreate(port.read_thread, [&port] { serial::ThreadRead(port); });
  if (!started) TeskStopThreads(port);
  return started;
}

void TeskStopThreads(PortExtension& port) {
  {
    // The read thread may sleep on `rx_changed` for a read: it sees the exit
    // flag under the lock, so the notify below cannot come too early.
    std::lock_guard lock(port.cancel_lock);
    port.read_thread.exit.store(true);
  }
  port.rx_changed.notify_all();
  for (ThreadBlock* block :
       {&port.ctrl_thread, &port.read_poll_thread, &port.poll_thread, &port.write_thread, &port.read_thread}) {
    ThreadClose(*block);
  }
}

}  // namespace lvdrv
