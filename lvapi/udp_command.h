// The routine behind every UDP query of a handle: a socket set for one
// exchange, the temporary reachability entries around it, and the key's
// handler in between.
#pragma once

#include <cstdint>
#include <functional>

#include "lvapi/exchange_settings.h"
#include "lvapi/lvapi.h"
#include "lvapi/tksock/Global.h"

namespace lvapi {

using UdpHandler = std::function<int(SocketSet& set, const _DS_INFO& record,
                                     const ExchangeSettings& settings)>;

int RunUdpCommand(std::uint8_t key, const _DS_INFO& record, const ExchangeSettings& settings,
                  const UdpHandler& handler);

}  // namespace lvapi
