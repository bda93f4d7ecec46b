// The UDP transport alone, against a plain socket standing in for a device.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "lvapi/status.h"
#include "lvapi/tksock/Global.h"

namespace lvtest {
namespace {

using namespace lvapi;

// A device on 127.0.1.9:4800 that answers the next request with `reply`.
class OneShotDevice {
 public:
  // The socket is bound before the constructor returns, so it exists before any request is sent.
  // The thread waits up to 2 s for a single datagram, answers the sender and ends. The destructor
  // joins it before closing the socket.
  explicit OneShotDevice(std::vector<std::uint8_t> reply) {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = inet_addr("127.0.1.9");
    address.sin_port = htons(kDevicePort);
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    thread_ = std::thread([this, reply = std::move(reply)] {
      pollfd pfd{fd_, POLLIN, 0};
      if (poll(&pfd, 1, 2000) != 1) return;
      std::uint8_t request[64];
      sockaddr_in from{};
      socklen_t length = sizeof from;
      // A 64-byte buffer is enough for the 8-byte requests sent here.
      if (recvfrom(fd_, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &length) < 0) {
        return;
      }
      sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
    });
  }
  ~OneShotDevice() {
    thread_.join();
    close(fd_);
  }

 private:
  int fd_ = -1;
  std::thread thread_;
};

// One exchange with key `key` to the one-shot device.
int ExchangeWith(std::uint8_t key, std::vector<std::uint8_t>* reply, ReceivedReply* received) {
  SocketSet set;
  int status = OpenExchangeSet(WaitControl{500}, &set);
  if (status != kOk) return status;
  ExchangeSettings settings;
  settings.timeout_ms = 1000;
  settings.retries = 1;
  ReplyMatch match;
  match.key = key;
  const std::uint8_t request[8] = {key, 0, 0, 8, 0, 0, 0, 0};
  return Exchange(set, inet_addr("127.0.1.9"), request, sizeof request, match, settings,
                  reply->data(), reply->size(), received);
}

// The reply starts with the key with bit 7 set (0x14 becomes 0x94), as in the next test (0x01
// becomes 0x81). All 4120 bytes must arrive in one piece, and the sender must be the device's
// address.
TEST(Transport, TakesALargeReplyWhole) {
  std::vector<std::uint8_t> big(4120, 0xab);
  big[0] = 0x94;
  big[1] = 0;
  std::fill(big.begin() + 4, big.begin() + 8, 0);
  OneShotDevice device(big);
  std::vector<std::uint8_t> reply(4120);
  ReceivedReply received;
  ASSERT_EQ(ExchangeWith(0x14, &reply, &received), kOk);
  EXPECT_EQ(received.length, 4120u);
  EXPECT_EQ(reply, big);
  EXPECT_EQ(received.sender, inet_addr("127.0.1.9"));
}

// Of the 24-byte buffer prefilled with 0xee, the 10 bytes that arrived are copied and the other 14
// are zeroed.
TEST(Transport, ShortReplyIsZeroFilledBeyondWhatArrived) {
  std::vector<std::uint8_t> shortish = {0x81, 0, 0, 10, 0, 0, 0, 0, 0x11, 0x22};
  OneShotDevice device(shortish);
  std::vector<std::uint8_t> reply(24, 0xee);
  ReceivedReply received;
  ASSERT_EQ(ExchangeWith(0x01, &reply, &received), kOk);
  EXPECT_EQ(received.length, 10u);
  std::vector<std::uint8_t> expected = shortish;
  expected.resize(24, 0);
  EXPECT_EQ(reply, expected);
}

// SendToAll refuses destination 0 with kSocketError, even on an opened set.
TEST(Transport, DestinationZeroIsNeverSent) {
  SocketSet set;
  ASSERT_EQ(OpenExchangeSet(WaitControl{500}, &set), kOk);
  const std::uint8_t request[8] = {0x01, 0, 0, 8, 0, 0, 0, 0};
  EXPECT_EQ(SendToAll(set, 0, request, sizeof request), kSocketError);
}

// A set that was never opened has nothing to send on, so the send fails with kSocketError.
TEST(Transport, EmptySetFailsToSend) {
  SocketSet set;
  const std::uint8_t request[8] = {0x01, 0, 0, 8, 0, 0, 0, 0};
  EXPECT_EQ(SendToAll(set, inet_addr("127.0.1.9"), request, sizeof request), kSocketError);
}

}  // namespace
}  // namespace lvtest
