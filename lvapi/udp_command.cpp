/*
 * Opens a socket set for one exchange with the settings' timeout, callback and the key. It then
 * runs the handler while the record's reachability entries exist. A failed open returns its status
 * without calling the handler.
 */
#include "lvapi/udp_command.h"

#include "lvapi/status.h"
#include "lvapi/tksock/Iphelp.h"

namespace lvapi {

int RunUdpCommand(std::uint8_t key, const _DS_INFO& record, const ExchangeSettings& settings,
                  const UdpHandler& handler) {
  SocketSet set;
  WaitControl control{settings.timeout_ms, settings.progress, settings.user, key};
  int status = OpenExchangeSet(control, &set);
  if (status != kOk) return status;
  ScopedReachEntries entries(record);
  return handler(set, record, settings);
}

}  // namespace lvapi
