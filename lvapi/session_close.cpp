/*
 * Closes a session socket while the device's reachability entries are held, and skips negative
 * sockets.
 */
#include "lvapi/session_close.h"

#include <unistd.h>

#include "lvapi/tksock/Iphelp.h"

namespace lvapi {

void CloseSessionSocket(int socket, const _DS_INFO& record) {
  if (socket < 0) return;
  ScopedReachEntries entries(record);
  close(socket);
}

}  // namespace lvapi
