/*
 * Finds devices in rounds of search datagrams. Each round sends a datagram listing the devices
 * found so far, then collects replies until a wait window passes with none. A reply from an
 * unknown device becomes a record that goes to the callback and is kept in KnownList, while a
 * reply from a known device only refreshes its addresses. Run repeats rounds until enough quiet
 * rounds pass, and a callback made with null between rounds can cancel the search.
 */
#include "lvapi/search.h"

#include <cstring>
#include <memory>
#include <new>

#include "lvapi/status.h"
#include "lvapi/tksock/Global.h"
#include "lvapi/wire.h"

namespace lvapi {

namespace {

constexpr std::uint8_t kKeySearch = 0x01;

// Any other target is a unicast search to that address.
bool IsBroadcastTarget(std::uint32_t target) { return target == 0 || target == 0xffffffffu; }

// The devices found in this search, in the order found.
class KnownList {
 public:
  // A device is known only when its type, id and MAC all match the reply's header; the first match
  // wins.
  _DS_INFO* Find(const std::uint8_t* reply) {
    for (auto& record : records_) {
      if (std::memcmp(&record->dev_type, reply + wire::kTypeWord, 2) == 0 &&
          std::memcmp(&record->dev_id, reply + wire::kDeviceId, 4) == 0 &&
          std::memcmp(record->mac, reply + wire::kMac, 6) == 0) {
        return record.get();
      }
    }
    return nullptr;
  }
  void Append(std::unique_ptr<_DS_INFO> record) { records_.push_back(std::move(record)); }
  std::size_t Size() const { return records_.size(); }

  // The search datagram: header and the first 256 devices found.
  std::vector<std::uint8_t> Datagram() const {
    // Only the first 256 devices found are listed; later ones are still matched by Find. Example:
    // 3 devices give the header plus 36 bytes.
    std::size_t listed = std::min(records_.size(), kMaxListedDevices);
    std::vector<std::uint8_t> datagram(wire::kShortHeaderSize + listed * kListEntrySize);
    wire::PutShortHeader(datagram.data(), kKeySearch, static_cast<std::uint16_t>(datagram.size()));
    for (std::size_t i = 0; i < listed; ++i) {
      std::uint8_t* entry = datagram.data() + wire::kShortHeaderSize + i * kListEntrySize;
      std::memcpy(entry, &records_[i]->dev_id, 4);
      std::memcpy(entry + 4, &records_[i]->dev_type, 2);
      std::memcpy(entry + 6, records_[i]->mac, 6);
    }
    return datagram;
  }

 private:
  std::vector<std::unique_ptr<_DS_INFO>> records_;
};

// Where and how the device answered; the same for a known and a new one.
void FillAddresses(_DS_INFO* record, const std::uint8_t* reply, const ReceivedReply& received,
                   bool unicast) {
  std::memcpy(&record->dev_ip, reply + wire::kPayload, 4);
  // When the sender is 0, the reach address falls back to the IP the device reported in its
  // payload.
  record->reach_ip = received.sender != 0 ? received.sender : record->dev_ip;
  record->local_ip = received.local_addr;
  // The unicast flag follows the search that last heard the device, so a broadcast reply clears
  // it.
  if (unicast) {
    record->flags |= DSC_FLAG_UNICAST;
  } else {
    record->flags &= static_cast<std::uint16_t>(~DSC_FLAG_UNICAST);
  }
}

class Search {
 public:
  Search(std::uint32_t target, DSC_SEARCH_PROC callback, const ExchangeSettings& options)
      : unicast_(!IsBroadcastTarget(target)),
        destination_(unicast_ ? target : 0xffffffffu),
        callback_(callback),
        options_(options) {}

  int Run(const std::vector<std::uint32_t>& local_addrs) {
    SocketSet set;
    WaitControl control{options_.timeout_ms, nullptr, 0, kKeySearch};
    int status = OpenSearchSet(local_addrs, control, &set);
    if (status != kOk) return status;
    int quiet_rounds = 0;
    do {
      bool found_new = false;
      status = RunRound(set, &found_new);
      // Any other status ends the search at once: an error, a cancel, kNoMemory, or kOk when a
      // unicast search found its device or the limit was reached.
      if (status != kRoundEnded) return status;
      if (callback_(nullptr) == 0) return kCancelled;
      // A round with new devices counts as the first quiet round. Example: with retries 3, the
      // rounds go new (1), none (2), none (3), and then the search stops.
      quiet_rounds = found_new ? 1 : quiet_rounds + 1;
    } while (quiet_rounds < options_.retries);
    // A broadcast search succeeds even with nothing found; a unicast search that found nothing is
    // a timeout.
    return !unicast_ || known_.Size() > 0 ? kOk : kTimeout;
  }

 private:
  // RunRound's status when the round ended with a quiet window.
  static constexpr int kRoundEnded = 2;

  int RunRound(SocketSet& set, bool* found_new) {
    // The list is rebuilt each round, so devices found in the last round are listed in this one.
    std::vector<std::uint8_t> datagram = known_.Datagram();
    int status = SendToAll(set, destination_, datagram.data(), datagram.size());
    if (status != kOk) return status;
    ReplyMatch match;
    match.key = kKeySearch;
    match.min_length = kSearchReplySize;
    WaitControl window{options_.timeout_ms, nullptr, 0, kKeySearch};
    for (;;) {
      std::uint8_t reply[kSearchReplySize];
      ReceivedReply received;
      status = WaitForReply(set, match, window, reply, sizeof reply, &received);
      // A timeout here means the window passed with no further reply, which ends the round
      // normally.
      if (status == kTimeout) return kRoundEnded;
      if (status != kOk) return status;
      status = TakeReply(reply, received, found_new);
      if (status != kRoundEnded) return status;
    }
  }

  // kRoundEnded to keep collecting, anything else ends the search.
  int TakeReply(const std::uint8_t* reply, const ReceivedReply& received, bool* found_new) {
    if (_DS_INFO* known = known_.Find(reply)) {
      FillAddresses(known, reply, received, unicast_);
      return kRoundEnded;
    }
    // The nothrow allocation turns a failed allocation into kNoMemory instead of an exception.
    std::unique_ptr<_DS_INFO> record(new (std::nothrow) _DS_INFO{});
    if (!record) return kNoMemory;
    std::memcpy(&record->dev_type, reply + wire::kTypeWord, 2);
    std::memcpy(&record->dev_id, reply + wire::kDeviceId, 4);
    std::memcpy(record->mac, reply + wire::kMac, 6);
    FillAddresses(record.get(), reply, received, unicast_);
    // The callback sees the record before it is kept; a zero cancels the search and frees the
    // record.
    if (callback_(record.get()) == 0) return kCancelled;
    known_.Append(std::move(record));
    // Reaching 512 devices ends the search with success.
    if (known_.Size() >= kMaxSearchDevices) return kOk;
    *found_new = true;
    // A unicast search ends at its first new device, while a broadcast search keeps collecting.
    return unicast_ ? kOk : kRoundEnded;
  }

  const bool unicast_;
  const std::uint32_t destination_;
  const DSC_SEARCH_PROC callback_;
  const ExchangeSettings options_;
  KnownList known_;
};

}  // namespace

int RunSearch(std::uint32_t target, DSC_SEARCH_PROC callback,
              const std::vector<std::uint32_t>& local_addrs, const ExchangeSettings& options) {
  return Search(target, callback, options).Run(local_addrs);
}

}  // namespace lvapi
