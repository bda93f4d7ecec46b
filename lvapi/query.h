// The frame of every UDP query: the request with the device's identity in
// its header, one exchange, and the reply as the handlers read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "lvapi/exchange_settings.h"
#include "lvapi/lvapi.h"
#include "lvapi/tksock/Global.h"

namespace lvapi {

// Where every reply payload starts, and where table entries start.
inline constexpr std::size_t kReplyPayload = 20;
inline constexpr std::size_t kEntriesAt = 24;

struct QueryRequest {
  std::uint8_t key = 0;
  std::uint8_t payload[4] = {};
  std::size_t payload_length = 0;
  std::size_t taken = 0;  // reply bytes the handler takes

  QueryRequest(std::uint8_t request_key, std::size_t taken_size)
      : key(request_key), taken(taken_size) {}
  QueryRequest& Byte(std::uint8_t value);
  // The interface number, the locate value and the page: little-endian.
  QueryRequest& Le16(std::uint16_t value);
  // Entry counts: big-endian.
  QueryRequest& Be16(std::uint16_t value);
};

// The first `taken` bytes of a reply; bytes the device did not send read 0.
class QueryReply {
 public:
  explicit QueryReply(std::size_t taken) : bytes_(taken, 0) {}

  std::uint8_t* Data() { return bytes_.data(); }
  const std::uint8_t* At(std::size_t offset) const { return bytes_.data() + offset; }
  std::size_t Size() const { return bytes_.size(); }
  void SetReceived(std::size_t length) { received_ = length; }

  std::uint8_t Byte(std::size_t offset) const { return bytes_[offset]; }
  // A value copied as it came (the caller's byte order is the device's).
  template <typename T>
  T Raw(std::size_t offset) const {
    T value;
    std::memcpy(&value, At(offset), sizeof value);
    return value;
  }
  std::uint16_t Be16(std::size_t offset) const {
    return static_cast<std::uint16_t>((bytes_[offset] << 8) | bytes_[offset + 1]);
  }
  std::uint16_t Le16(std::size_t offset) const {
    return static_cast<std::uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
  }
  // How many whole entries of `size` bytes arrived from offset 24 on: a
  // short reply never hands out entries it did not carry.
  std::size_t EntriesPresent(std::size_t size) const {
    std::size_t end = std::min(received_, bytes_.size());
    return end > kEntriesAt ? (end - kEntriesAt) / size : 0;
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t received_ = 0;
};

// One request and its reply inside an open UDP command.
int Ask(SocketSet& set, const _DS_INFO& record, const ExchangeSettings& settings,
        const QueryRequest& request, QueryReply* reply);

// A whole UDP command of one request: socket set, reachability entries,
// the exchange. Returns an internal status.
int RunQuery(const _DS_INFO& record, const ExchangeSettings& settings,
             const QueryRequest& request, QueryReply* reply);

// The export frame of a query: the handle check, the library's start-up,
// the query and the result. `take` writes the caller's outputs; it runs
// only when the query succeeded.
std::int32_t QueryExport(std::int32_t h, const QueryRequest& request,
                         const std::function<void(const QueryReply&)>& take);

// Copies a text of at most 39 characters into a 40-byte buffer, stopping
// at its end, zero-filling the rest (the 40th byte included).
void CopyText40(char* to, const std::uint8_t* from);

}  // namespace lvapi
