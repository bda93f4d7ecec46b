// The keep-alive and reconnect thread of a port, and the start and stop
// of the port's five threads.
#include <chrono>

#include "lvdrv/link/link.h"
#include "lvdrv/main/driver.h"
#include "lvdrv/serial/serial.h"
#include "lvdrv/sio/commands.h"
#include "lvdrv/tesk/session.h"
#include "platform/time/time_constants.h"

namespace lvdrv {
namespace {

bool BothUp(const PortExtension& port) { return port.command.Connected() && port.data.Connected(); }

// After a reconnect: the settings again, in the order the server expects.
void ResendSettings(PortExtension& port) {
  {
    // Answers owed by the old session never come.
    std::lock_guard lock(port.cancel_lock);
    port.serial.command.late47 = 0;
    if ((port.config.transmission_mode & 1) != 0) {
      // A classical write waiting for the old session's answer goes on.
      port.serial.command.count47 = 0;
      port.serial.command.answer47 = true;
    }
  }
  port.changed.notify_all();
  if (auto status = sio::SioPortInit(port)) {
    std::lock_guard lock(port.cancel_lock);
    port.serial.modem_status = *status;
  }
  if (port.globals->resent_timeout != 0) sio::SioResentTimeOut(port);
  sio::SioXonXoff(port);
  sio::SioTxFifo(port);
  sio::SioFlush(port, sio::kFlushBoth);
  ThreadForceReadPoll(port);
}

// One reconnect attempt; true when both connections are up again.
bool Reconnect(PortExtension& port) {
  port.flags.fetch_or(kPortReconnecting);
  LinkDisconnect(port);
  // What the TX ring holds was for the lost connection.
  serial::SerialDropTransmit(port);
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
        if (Reconnect(port)) {
          ResendSettings(port);
          port.flags.fetch_and(~kPortReconnecting);
        } else {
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
