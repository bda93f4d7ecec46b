/*
 * Builds and runs one UDP query. QueryRequest appends the payload bytes, and Ask frames them
 * behind the short header with the device's id, type and MAC, then waits for a reply from that
 * device. RunQuery wraps Ask in a UDP command, and QueryExport adds the handle and start-up checks
 * before handing the reply to the caller's handler.
 */
#include "lvapi/query.h"

#include "lvapi/handle_table.h"
#include "lvapi/library.h"
#include "lvapi/status.h"
#include "lvapi/udp_command.h"
#include "lvapi/wire.h"

namespace lvapi {

QueryRequest& QueryRequest::Byte(std::uint8_t value) {
  payload[payload_length++] = value;
  return *this;
}

QueryRequest& QueryRequest::Le16(std::uint16_t value) {
  Byte(static_cast<std::uint8_t>(value));
  // Example: 0x1234 is written as 0x34, then 0x12.
  return Byte(static_cast<std::uint8_t>(value >> 8));
}

QueryRequest& QueryRequest::Be16(std::uint16_t value) {
  // Example: 0x1234 is written as 0x12, then 0x34.
  Byte(static_cast<std::uint8_t>(value >> 8));
  return Byte(static_cast<std::uint8_t>(value));
}

int Ask(SocketSet& set, const _DS_INFO& record, const ExchangeSettings& settings,
        const QueryRequest& request, QueryReply* reply) {
  std::uint8_t datagram[wire::kPayload + sizeof request.payload];
  // The length counts the header up to wire::kPayload plus only the payload bytes written, not the
  // whole four-byte array.
  const std::size_t length = wire::kPayload + request.payload_length;
  wire::PutShortHeader(datagram, request.key, static_cast<std::uint16_t>(length));
  std::memcpy(datagram + wire::kDeviceId, &record.dev_id, 4);
  std::memcpy(datagram + wire::kTypeWord, &record.dev_type, 2);
  std::memcpy(datagram + wire::kMac, record.mac, 6);
  std::memcpy(datagram + wire::kPayload, request.payload, request.payload_length);
  // Only the device itself may answer: the late reply of an earlier
  // exchange with another device must not be taken for this one's.
  ReplyMatch match;
  match.key = request.key;
  match.check_sender = true;
  match.sender = record.reach_ip;
  ReceivedReply received;
  int status = Exchange(set, record.reach_ip, datagram, length, match, settings, reply->Data(),
                        reply->Size(), &received);
  // The received length is recorded only on success, so after a failure EntriesPresent reports no
  // entries.
  if (status == kOk) reply->SetReceived(received.length);
  return status;
}

int RunQuery(const _DS_INFO& record, const ExchangeSettings& settings,
             const QueryRequest& request, QueryReply* reply) {
  return RunUdpCommand(request.key, record, settings,
                       [&](SocketSet& set, const _DS_INFO& target,
                           const ExchangeSettings& exchange) {
                         return Ask(set, target, exchange, request, reply);
                       });
}

std::int32_t QueryExport(std::int32_t h, const QueryRequest& request,
                         const std::function<void(const QueryReply&)>& take) {
  auto view = HandleTable::Instance().View(h);
  if (!view) return kResultBadArg;
  if (!Library::Instance().EnsureStarted()) return kResultSocket;
  // The reply buffer is sized to what the handler takes and starts zero-filled, so fields the
  // device did not send read 0.
  QueryReply reply(request.taken);
  int status = RunQuery(view->record, view->settings, request, &reply);
  if (status == kOk && take) take(reply);
  // A failed query skips `take`, which leaves the caller's outputs untouched.
  return MapStatus(status);
}

void CopyText40(char* to, const std::uint8_t* from) {
  std::size_t length = 0;
  while (length < 39 && from[length] != 0) ++length;
  std::memcpy(to, from, length);
  std::memset(to + length, 0, 40 - length);
}

}  // namespace lvapi
