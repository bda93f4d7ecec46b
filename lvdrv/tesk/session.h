// Opening and closing a port's session with its device server, and the
// session's threads: open/close, receive, keep-alive and reconnect.
#pragma once

#include "platform/win32/ntstatus.h"

namespace lvdrv {

struct PortExtension;

// Connects both connections and sends the port's settings (44, 46 when
// ResentTimeOut is set, 48, 24); STATUS_SUCCESS with the session-open flag
// set. A failure says why: STATUS_HOST_UNREACHABLE when the device server
// did not take the connections, STATUS_INSUFFICIENT_RESOURCES when no room
// is left for the session's descriptors, STATUS_CANCELLED when a close or
// an unload ended the connect.
NTSTATUS TeskOpen(PortExtension& port);
// Ends the session: lets the server drain, then disconnects. Every wait
// is bounded, so a close ends also with the device unreachable.
void TeskClose(PortExtension& port);

// The open/close thread of a port (it also runs the port's purges).
void ThreadCtrl(PortExtension& port);
// The receive thread: moves data of the data connection into the RX ring.
void ThreadReadPoll(PortExtension& port);
// Wakes the receive thread when it stopped for want of room and the RX
// ring now has room for a whole receive.
void ThreadWakeupReadPoll(PortExtension& port);
// Wakes the receive thread to read what the data connection holds (open,
// reconnect, purge and close).
void ThreadForceReadPoll(PortExtension& port);
// The keep-alive and reconnect thread.
void ThreadPoll(PortExtension& port);
// SessionRecovery is on.
bool LibReconnectMode(const PortExtension& port);

// Starts the five threads of a port; false (none left running) on failure.
bool TeskStartThreads(PortExtension& port);
// Stops them; the caller has interrupted the port's connects and sends.
void TeskStopThreads(PortExtension& port);

}  // namespace lvdrv
