#include "lvdrv/tesk/session.h"

#include "lvdrv/link/link.h"
#include "lvdrv/main/driver.h"

namespace lvdrv {

bool TeskOpen(PortExtension& port) {
  port.traffic.store(false);
  if (!LinkOpen(port) || !LinkSetEvent(port) || !LinkConnect(port)) return false;
  port.flags.fetch_or(kPortSessionOpen);
  return true;
}

void TeskClose(PortExtension& port) {
  LinkDisconnect(port);
  LinkClose(port);
  port.flags.fetch_and(~kPortSessionOpen);
}

// Runs the open and close requests in order; the waiting MainOpen or
// MainClose takes the done semaphore after each. When the thread ends,
// requests still queued are answered as failed opens.
void ThreadCtrl(PortExtension& port) {
  ThreadBlock& block = port.ctrl_thread;
  for (;;) {
    block.wake.Wait();
    while (auto request = block.Next()) {
      if (request->code == kCtrlOpen) {
        LinkClearInterrupt(port);
        // Checked after the clear: a cancel or unload from now on leaves
        // the abort signalled, one from before is seen here.
        bool refused = block.exit.load() || (request->irp && request->irp->IsCancelled());
        if (refused || !TeskOpen(port)) TeskClose(port);
      } else if (request->code == kCtrlClose) {
        TeskClose(port);
      } else {
        continue;
      }
      block.done.Release();
    }
    if (block.exit.load()) break;
  }
  for (std::size_t left = block.CloseList().size(); left > 0; --left) block.done.Release();
}

}  // namespace lvdrv
