// The frame every command over an open session shares: the handle and
// session checks, the export's own argument checks, the temporary
// reachability entries around the exchange, and the mapped result.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "lvapi/exchange_settings.h"
#include "lvapi/lvapi.h"
#include "lvapi/session.h"

namespace lvapi {

// What a command sees of the handle's open session.
struct OpenSession {
  _DS_INFO record{};
  int socket = -1;
  ExchangeSettings settings;
  std::string password;  // of the login that opened the session

  // One command with a bare 4-byte reply.
  int Command(const SessionRequest& request) const;
  // One command with a reply of `expected` bytes in all.
  int Command(const SessionRequest& request, std::uint8_t* reply, std::size_t expected) const;
};

// Checks the handle (-5) and the session (-12), then args_ok (-5), and runs
// `body` with the reachability entries in place; maps its internal status.
std::int32_t SessionExport(std::int32_t h, bool args_ok,
                           const std::function<int(const OpenSession&)>& body);

// The common case: one request with a bare 4-byte reply.
std::int32_t SettingExport(std::int32_t h, bool args_ok,
                           const std::function<SessionRequest()>& build);

// Interface numbers of the setting commands: 255 (the device's choice) or
// 0..64.
bool ValidInterface(std::int32_t iface);
// Serial ports of the setting commands: 0 (every port) or 1..16.
bool ValidPort(std::int32_t port);

}  // namespace lvapi
