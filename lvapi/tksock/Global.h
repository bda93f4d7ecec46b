// UDP transport of the library: socket sets bound to the fixed local port
// series, sends to the device port, the polled wait for a matching reply,
// and the request/resend exchange.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lvapi/exchange_settings.h"

namespace lvapi {

inline constexpr std::uint16_t kDevicePort = 4800;
// Large enough for any UDP datagram: a reply is never cut short by us.
inline constexpr std::size_t kReceiveBufferSize = 65536;
// Bytes a reply must hold before it can be matched: key, status, total
// length, request id.
inline constexpr std::size_t kMatchedHeaderSize = 8;
inline constexpr std::uint8_t kReplyBit = 0x80;

struct BoundSocket {
  int fd = -1;
  std::uint32_t local_addr = 0;  // network order
  int port_index = -1;
};

// The sockets of one exchange or one search; closes them when it goes.
class SocketSet {
 public:
  SocketSet();
  ~SocketSet();
  SocketSet(const SocketSet&) = delete;
  SocketSet& operator=(const SocketSet&) = delete;

  const std::vector<BoundSocket>& Sockets() const { return sockets_; }
  void Add(const BoundSocket& socket) { sockets_.push_back(socket); }
  std::uint8_t* Buffer() { return buffer_.data(); }

 private:
  std::vector<BoundSocket> sockets_;
  std::vector<std::uint8_t> buffer_;
};

// Cancel and progress for a wait: code is the UDP key handed to the
// progress callback.
struct WaitControl {
  std::int32_t timeout_ms = 0;
  DSC_PROGRESS_PROC progress = nullptr;
  std::int32_t user = 0;
  std::int32_t code = 0;
  // Asks the progress callback whether to go on; false means cancelled.
  bool GoOn() const;
};

// One socket per local address (a search); sockets that bind no port of
// the series are dropped. kSocketError when a socket cannot be made.
int OpenSearchSet(const std::vector<std::uint32_t>& local_addrs, const WaitControl& control,
                  SocketSet* set);
// One socket on the any-address (an exchange). While every port of the
// series is held by this process's own sets it waits for one within the
// control's timeout; kCancelled if the callback says so.
int OpenExchangeSet(const WaitControl& control, SocketSet* set);

// Sends from every socket of the set to dest:4800. kSocketError when every
// send failed, the set is empty or dest is 0.
int SendToAll(const SocketSet& set, std::uint32_t dest, const void* data, std::size_t length);

// What a wait accepts.
struct ReplyMatch {
  std::uint8_t key = 0;           // the request's key; the reply has key | 0x80
  std::uint32_t request_id = 0;   // as sent (always 0)
  std::size_t min_length = kMatchedHeaderSize;  // shorter datagrams are dropped
  bool check_sender = false;      // accept only from `sender`
  std::uint32_t sender = 0;
};

struct ReceivedReply {
  std::size_t length = 0;    // bytes copied to the caller (at most its size)
  std::uint32_t sender = 0;  // network order
  std::uint32_t local_addr = 0;
};

// Waits up to control.timeout_ms for an acceptable reply, calling the
// progress callback before every poll (every 10 ms at most). The reply's
// first min(size, received) bytes go to reply, the rest of reply is zeroed.
int WaitForReply(SocketSet& set, const ReplyMatch& match, const WaitControl& control,
                 std::uint8_t* reply, std::size_t size, ReceivedReply* received);

// Sends the request to reach:4800 and waits; on a time-out sends again
// until the request went out `retries` times (at least once).
int Exchange(SocketSet& set, std::uint32_t reach, const std::uint8_t* request,
             std::size_t request_length, const ReplyMatch& match, const ExchangeSettings& settings,
             std::uint8_t* reply, std::size_t size, ReceivedReply* received);

}  // namespace lvapi
