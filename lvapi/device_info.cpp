/*
 * Asks one device for its identity over UDP and merges the reply into a record. The request is a
 * short header. Exchange accepts only a reply with the right key, at least the reply size in
 * length, and sent from the record's reach address. Merge then fills the fields that are zero and
 * checks the ones that are set.
 */
#include "lvapi/device_info.h"

#include <algorithm>
#include <cstring>

#include "lvapi/status.h"
#include "lvapi/udp_command.h"
#include "lvapi/wire.h"

namespace lvapi {

namespace {

bool AllZero(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  return std::all_of(bytes, bytes + size, [](std::uint8_t byte) { return byte == 0; });
}

// Fills a zero field from the reply, or checks a set one against it.
bool MergeField(void* field, const std::uint8_t* from_reply, std::size_t size) {
  if (AllZero(field, size)) {
    std::memcpy(field, from_reply, size);
    return true;
  }
  return std::memcmp(field, from_reply, size) == 0;
}

int Merge(const std::uint8_t* reply, _DS_INFO* record) {
  // Works on a copy, so a disagreeing field leaves *record untouched even when earlier fields were
  // already filled in the copy.
  _DS_INFO merged = *record;
  bool agrees = MergeField(&merged.dev_id, reply + wire::kDeviceId, 4) &&
                MergeField(&merged.dev_type, reply + wire::kTypeWord, 2) &&
                MergeField(merged.mac, reply + wire::kMac, 6);
  if (!agrees) return kDisagrees;
  // The address is filled when zero but never compared, unlike the three identity fields.
  if (merged.dev_ip == 0) std::memcpy(&merged.dev_ip, reply + wire::kPayload, 4);
  *record = merged;
  return kOk;
}

}  // namespace

int QueryDeviceInfo(_DS_INFO* record, const ExchangeSettings& settings) {
  return RunUdpCommand(kKeyDeviceInfo, *record, settings,
                       [record](SocketSet& set, const _DS_INFO& target,
                                const ExchangeSettings& exchange) {
    std::uint8_t request[wire::kShortHeaderSize];
    wire::PutShortHeader(request, kKeyDeviceInfo, sizeof request);
    // Only the device itself may answer: a late reply of another device
    // must not fill this record.
    ReplyMatch match;
    match.key = kKeyDeviceInfo;
    match.min_length = kDeviceInfoReplySize;
    match.check_sender = true;
    match.sender = target.reach_ip;
    std::uint8_t reply[kDeviceInfoReplySize];
    ReceivedReply received;
    int status = Exchange(set, target.reach_ip, request, sizeof request, match, exchange, reply,
                          sizeof reply, &received);
    // Exchange failures pass through unchanged; only a received reply can yield kDisagrees.
    return status == kOk ? Merge(reply, record) : status;
  });
}

}  // namespace lvapi
