/*
 * Runs commands over a handle's open TCP session. SessionExport takes the session's details out of
 * the handle table, checks them, holds the reachability entries during the body and maps its
 * status. SettingExport is the single-request case, whose bare 4-byte reply decides the result.
 */
#include "lvapi/setting.h"

#include "lvapi/handle_table.h"
#include "lvapi/status.h"
#include "lvapi/tksock/Iphelp.h"

namespace lvapi {

namespace {

constexpr std::size_t kBareReply = 4;

}  // namespace

int OpenSession::Command(const SessionRequest& request) const {
  std::uint8_t reply[kBareReply];
  return Command(request, reply, sizeof reply);
}

int OpenSession::Command(const SessionRequest& request, std::uint8_t* reply,
                         std::size_t expected) const {
  return SessionCommand(socket, settings, request, reply, expected);
}

std::int32_t SessionExport(std::int32_t h, bool args_ok,
                           const std::function<int(const OpenSession&)>& body) {
  OpenSession session;
  // The slot's fields are taken out inside Modify, so the body later runs on this OpenSession
  // rather than on the slot.
  bool found = HandleTable::Instance().Modify(h, [&](Slot& slot) {
    session.record = slot.record;
    session.socket = slot.session_socket;
    session.settings = slot.settings;
    session.password = slot.session_password;
  });
  if (!found) return kResultBadArg;
  // An unknown handle and a missing session are reported before any bad argument.
  if (session.socket < 0) return kResultNoSession;
  if (!args_ok) return kResultBadArg;
  ScopedReachEntries entries(session.record);
  return MapStatus(body(session));
}

std::int32_t SettingExport(std::int32_t h, bool args_ok,
                           const std::function<SessionRequest()>& build) {
  return SessionExport(h, args_ok,
                       [&](const OpenSession& session) { return session.Command(build()); });
}

// Example: 255 and 0..64 pass, while 65 and -1 fail.
bool ValidInterface(std::int32_t iface) { return iface == 255 || (iface >= 0 && iface <= 64); }

bool ValidPort(std::int32_t port) { return port >= 0 && port <= 16; }

}  // namespace lvapi
