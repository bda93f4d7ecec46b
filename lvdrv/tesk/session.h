// Opening and closing a port's session with its device server.
#pragma once

namespace lvdrv {

struct PortExtension;

// Opens both connections; true with the session-open flag set.
bool TeskOpen(PortExtension& port);
// Ends the session: disconnects and closes both connections.
void TeskClose(PortExtension& port);

// The open/close thread of a port.
void ThreadCtrl(PortExtension& port);

}  // namespace lvdrv
