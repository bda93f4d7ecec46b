// Device-wide settings over the session: name, watchdog, debug, console,
// time, time server and zone, SNMP, mail alert and account, alert, log and
// user program.
#include <cstring>

#include "lvapi/login.h"
#include "lvapi/lvapi.h"
#include "lvapi/setting.h"
#include "lvapi/status.h"

using lvapi::SessionRequest;
using lvapi::SettingExport;

namespace {

// Texts fill a 40-byte field at request offset 4, with at most 39 characters so that a terminator
// fits; 44 is that offset plus the field.
constexpr std::size_t kMaxText = 39;
constexpr std::size_t kMailText = 15;
constexpr std::size_t kMailReply = 40;

// Only the low byte of the value is sent, so 256 goes out as 0, in a five-byte request.
std::int32_t ValueByte(std::int32_t h, std::uint8_t command, std::int32_t value) {
  return SettingExport(h, true, [&] {
    return SessionRequest(command, 5).Byte(4, static_cast<std::uint8_t>(value));
  });
}

// args_ok is handed to SettingExport as its argument check; the text itself is capped at kMaxText
// characters.
std::int32_t Text40(std::int32_t h, std::uint8_t command, const char* text, bool args_ok) {
  return SettingExport(h, args_ok,
                       [&] { return SessionRequest(command, 44).Text(4, text, kMaxText); });
}

// Copies a text of at most 15 characters, zero-padding the 16 bytes.
void CopyText16(char* to, const std::uint8_t* from) {
  // The source is read for at most 15 bytes, so the 16 output bytes always end in at least one
  // zero; a 20-byte source with no zero gives 15 characters and one zero.
  std::size_t length = strnlen(reinterpret_cast<const char*>(from), kMailText);
  std::memcpy(to, from, length);
  std::memset(to + length, 0, 16 - length);
}

}  // namespace

extern "C" {

int32_t dsc_SetName(int32_t h, const char* name) {
  if (name == nullptr) return lvapi::kResultBadArg;
  // strlen below 40 allows names of up to 39 characters, the same limit Text applies.
  return Text40(h, 0x10, name, std::strlen(name) < 40);
}

int32_t dsc_SetWatchdog(int32_t h, int32_t value) { return ValueByte(h, 0x12, value); }
int32_t dsc_SetDebug(int32_t h, int32_t value) { return ValueByte(h, 0x13, value); }
int32_t dsc_SetConsole(int32_t h, int32_t value) { return ValueByte(h, 0x19, value); }
int32_t dsc_RunOrStopUserAp(int32_t h, int32_t value) { return ValueByte(h, 0x09, value); }

int32_t dsc_SetTime(int32_t h, const void* time16) {
  if (time16 == nullptr) return lvapi::kResultBadArg;
  return SettingExport(h, true, [&] { return SessionRequest(0x1a, 20).Raw(4, time16, 16); });
}

int32_t dsc_SetTimeServer(int32_t h, const char* name) {
  if (name == nullptr) return lvapi::kResultBadArg;
  // No length check: a longer time-server name is left to Text's 39-character limit.
  return Text40(h, 0x1b, name, true);
}

int32_t dsc_SetTimeZone(int32_t h, int32_t first, int32_t second) {
  return SettingExport(h, true, [&] {
    // Both values are copied in host byte order, at offsets 4 and 8.
    return SessionRequest(0x1c, 12).Raw(4, &first, 4).Raw(8, &second, 4);
  });
}

int32_t dsc_SetSNMP(int32_t h, const void* snmp164) {
  if (snmp164 == nullptr) return lvapi::kResultBadArg;
  const auto* record = static_cast<const std::uint8_t*>(snmp164);
  // The second and third text change places on the wire, as in the query.
  return SettingExport(h, true, [&] {
    // The record is 164 bytes: byte 0 goes to offset 4, record 4 to 43 to wire 8, record 84 to 123
    // to wire 48, record 44 to 83 to wire 88, and record 124 to 163 to wire 128. Record bytes 1 to
    // 3 are not sent.
    return SessionRequest(0x28, 168)
        .Byte(4, record[0])
        .Raw(8, record + 4, 40)
        .Raw(48, record + 84, 40)
        .Raw(88, record + 44, 40)
        .Raw(128, record + 124, 40);
  });
}

int32_t dsc_SetMailAlert(int32_t h, const void* mail364) {
  if (mail364 == nullptr) return lvapi::kResultBadArg;
  const auto* record = static_cast<const std::uint8_t*>(mail364);
  return SettingExport(h, true, [&] {
    // The record's first 40-byte text is sent up to its first zero. The four bytes at record 40 go
    // to offset 44, and the 320 bytes from record 44 go to offset 48, making 48 plus 320, or 368.
    return SessionRequest(0x29, 368)
        .Raw(4, record, strnlen(reinterpret_cast<const char*>(record), 40))
        .Raw(44, record + 40, 4)
        .Raw(48, record + 44, 5 * 64);
  });
}

int32_t dsc_SetAlert(int32_t h, const uint16_t* alert3) {
  if (alert3 == nullptr) return lvapi::kResultBadArg;
  // The three 16-bit alert values are six bytes, at offset 4.
  return SettingExport(h, true, [&] { return SessionRequest(0x52, 12).Raw(4, alert3, 6); });
}

int32_t dsc_ClearLog(int32_t h) {
  return SettingExport(h, true, [] { return SessionRequest(0x54, 4); });
}

int32_t dsc_SetMailAcount(int32_t h, const char* user, const char* password) {
  if (user == nullptr || password == nullptr) return lvapi::kResultBadArg;
  return lvapi::SessionExport(h, true, [&](const lvapi::OpenSession& session) {
    SessionRequest request(0x60, 40);
    std::uint8_t t[4];
    // The tick is taken once and used both as the mask input and as the four bytes sent at offset
    // 4, so the mask and the sent tick always match.
    const std::uint32_t tick = lvapi::MaskTick();
    std::memcpy(t, &tick, 4);
    std::uint8_t masked[16];
    lvapi::MaskText(session.password, t, std::string_view(password, strnlen(password, kMailText)),
                    masked);
    // The user is capped at 15 characters at offset 8, and the 16 masked password bytes sit at 24,
    // which ends the 40-byte request.
    request.Raw(4, t, 4).Text(8, user, kMailText).Raw(24, masked, 16);
    return session.Command(request);
  });
}

int32_t dsc_RetriveMailAcount(int32_t h, char* user16, char* password16) {
  if (user16 == nullptr || password16 == nullptr) return lvapi::kResultBadArg;
  return lvapi::SessionExport(h, true, [&](const lvapi::OpenSession& session) {
    // The reply starts zeroed, so any bytes the command leaves unwritten read as zero.
    std::uint8_t reply[kMailReply] = {};
    int status = session.Command(SessionRequest(0x61, 4), reply, sizeof reply);
    // Both buffers are written whatever the outcome.
    CopyText16(user16, reply + 8);
    // This undoes the SetMailAcount layout: the tick is at reply offset 4, the user at 8 and the
    // masked password at 24, unmasked with a digest of the session password and that tick.
    const lvapi::Digest mask = lvapi::DigestWith(session.password, reply + 4);
    std::uint8_t clear[16];
    for (std::size_t i = 0; i < 16; ++i) clear[i] = reply[24 + i] ^ mask[i];
    CopyText16(password16, clear);
    return status;
  });
}

}  // extern "C"
