// The session: login by challenge and response, logout, save-and-restart,
// and the masked change of the password and the private key.
#include <unistd.h>

#include <cstring>
#include <string>

#include "lvapi/handle_table.h"
#include "lvapi/library.h"
#include "lvapi/login.h"
#include "lvapi/lvapi.h"
#include "lvapi/session.h"
#include "lvapi/session_close.h"
#include "lvapi/setting.h"
#include "lvapi/status.h"
#include "lvapi/tksock/Iphelp.h"

using lvapi::HandleTable;
using lvapi::SessionRequest;
using lvapi::Slot;

namespace {

// Both limits are compared with strlen and so exclude the terminator: a password may have 15
// characters and a private key 14.
constexpr std::size_t kMaxPassword = 15;
constexpr std::size_t kMaxPrivateKey = 14;
constexpr std::size_t kChallengeReply = 8;

// Takes the handle's session away (closing it), so that a new login never
// leaves the old one open on either side.
void DropSession(std::int32_t h) {
  // The socket and record are read and the socket cleared inside one Modify call, so no other
  // caller can take the same socket; it is closed after the table is left.
  int old = -1;
  _DS_INFO record{};
  HandleTable::Instance().Modify(h, [&](Slot& slot) {
    old = slot.session_socket;
    record = slot.record;
    slot.session_socket = -1;
  });
  lvapi::CloseSessionSocket(old, record);
}

// Connect, challenge and response, with the reachability entries held
// until the response has been answered.
int OpenAndLogin(const lvapi::SlotView& view, const char* password, int* fd,
                 std::uint32_t* challenge) {
  // The reachability entries stay held until the response to the challenge has been answered or
  // has failed.
  lvapi::ScopedReachEntries entries(view.record);
  int status = lvapi::ConnectSession(view.record.reach_ip, view.settings, fd);
  if (status != lvapi::kOk) return status;
  std::uint8_t reply[kChallengeReply];
  // The challenge is bytes 4 to 7 of the reply to command 0. The digest of the password and that
  // challenge goes at offset 4 of command 1, and the reply to command 1 is read but not used.
  status = lvapi::SessionCommand(*fd, view.settings, SessionRequest(0, 4), reply, sizeof reply);
  if (status == lvapi::kOk) {
    std::memcpy(challenge, reply + 4, 4);
    const lvapi::Digest digest = lvapi::DigestWith(password, reply + 4);
    SessionRequest response(1, 20);
    response.Raw(4, digest.data(), digest.size());
    std::uint8_t bare[4];
    status = lvapi::SessionCommand(*fd, view.settings, response, bare, sizeof bare);
  }
  // After any failure past the connect, the socket is closed and fd is reset to -1, so the caller
  // never holds a half-opened session.
  if (status != lvapi::kOk) {
    close(*fd);
    *fd = -1;
  }
  return status;
}

std::int32_t ChangeSecret(std::int32_t h, std::uint8_t command, const char* text,
                          std::size_t max_chars) {
  if (text == nullptr) return lvapi::kResultBadArg;
  // An overlong text is not rejected here; SessionExport gets the result as its argument check.
  // The 40-byte masked payload starts at offset 4 of a 44-byte request.
  const bool fits = std::strlen(text) <= max_chars;
  return lvapi::SessionExport(h, fits, [&](const lvapi::OpenSession& session) {
    std::uint8_t payload[40];
    lvapi::PutMaskedChange(session.password, text, lvapi::MaskTick(), payload);
    SessionRequest request(command, 44);
    request.Raw(4, payload, sizeof payload);
    return session.Command(request);
  });
}

}  // namespace

extern "C" {

int32_t dsc_Login(int32_t h, const char* password) {
  if (password == nullptr || std::strlen(password) > kMaxPassword) return lvapi::kResultBadArg;
  // Order matters: the arguments and the handle are checked before the library is started and
  // before any old session is dropped.
  if (!HandleTable::Instance().View(h)) return lvapi::kResultBadArg;
  if (!lvapi::Library::Instance().EnsureStarted()) return lvapi::kResultSocket;
  DropSession(h);
  // The handle is viewed again after DropSession because it may have been detached in between.
  auto view = HandleTable::Instance().View(h);
  if (!view) return lvapi::kResultBadArg;
  int fd = -1;
  std::uint32_t challenge = 0;
  int status = OpenAndLogin(*view, password, &fd, &challenge);
  if (status != lvapi::kOk) return lvapi::MapStatus(status);
  bool kept = HandleTable::Instance().Modify(h, [&](Slot& slot) {
    slot.session_socket = fd;
    // The stored password is zeroed first, so no bytes of a longer earlier password remain after
    // the new one.
    std::memset(slot.session_password, 0, sizeof slot.session_password);
    std::memcpy(slot.session_password, password, std::strlen(password));
    slot.challenge = challenge;
  });
  // Detached meanwhile: nobody would ever close the connection.
  if (!kept) lvapi::CloseSessionSocket(fd, view->record);
  return kept ? lvapi::kResultOk : lvapi::kResultBadArg;
}

int32_t dsc_Logout(int32_t h) {
  auto view = HandleTable::Instance().View(h);
  if (!view) return lvapi::kResultBadArg;
  // A handle with no open session gives kResultNoSession rather than kResultOk.
  if (view->session_socket < 0) return lvapi::kResultNoSession;
  DropSession(h);
  return lvapi::kResultOk;
}

int32_t dsc_SaveAndRestart(int32_t h) {
  // Command 2 is a six-byte request with nothing written after its header.
  return lvapi::SettingExport(h, true, [] { return SessionRequest(2, 6); });
}

int32_t dsc_SetPassword(int32_t h, const char* password) {
  return ChangeSecret(h, 0x11, password, kMaxPassword);
}

int32_t dsc_SetPrivateKey(int32_t h, const char* key) {
  // The private key uses command 0x0a and the shorter 14-character limit.
  return ChangeSecret(h, 0x0a, key, kMaxPrivateKey);
}

}  // extern "C"
