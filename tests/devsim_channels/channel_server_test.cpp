// devsim's driver channels, driven by plain sockets.
//
// Each test listens on its own 127.s.40.x address, so no lock is needed.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "devsim/channels/channel_server.h"
#include "tests/devsim_channels/channel_test_support.h"

namespace {

using devsim::channels::ChannelEvent;
using devsim::channels::ChannelEventKind;
using devsim::channels::ChannelOptions;
using devsim::channels::ChannelServer;
using std::chrono::milliseconds;
using Bytes = std::vector<std::uint8_t>;

// Addresses in the 40 block, apart from other test files that use the same helper.
std::uint32_t Address(int last) { return channeltest::Address(40, last); }

int Connect(std::uint32_t address, std::uint16_t port) {
  int fd = channeltest::Connect(address, port);
  // The failure is reported with errno's text, but the descriptor is still returned and the test
  // continues.
  EXPECT_GE(fd, 0) << std::strerror(errno);
  return fd;
}

// Builds a WaitFor predicate; empty bytes match any payload.
auto Is(ChannelEventKind kind, std::uint16_t port, Bytes bytes = {}) {
  return [=](const ChannelEvent& event) {
    return event.kind == kind && event.port == port && (bytes.empty() || event.bytes == bytes);
  };
}

// Turns a failed Start into a test skip, holding the error for the START macro.
class ChannelServerTest : public ::testing::Test {
 protected:
  bool Start(ChannelServer& server) {
    std::string error;
    if (server.Start(error)) return true;
    skip_ = error;
    return false;
  }
  std::string skip_;
};

// Wrapped in do/while so the macro acts as one statement; GTEST_SKIP returns from the test body.
#define START(server)                                               \
  do {                                                              \
    if (!Start(server)) GTEST_SKIP() << "cannot bind: " << skip_; \
  } while (0)

// On port 966 a frame is a code byte, a count byte and that many bytes: {39,1,7} and {20,1,0}
// arrive together with the start of {44,2,0xAA,0xBB}, which must be held until the rest comes.
// Accepted plus three frames make four events.
TEST_F(ChannelServerTest, CommandFramesAreLoggedWholeWhetherSplitOrRunTogether) {
  ChannelServer server({Address(1), false, {}, false});
  START(server);
  int fd = Connect(Address(1), 966);
  Bytes joined = {39, 1, 7, 20, 1, 0, 44};  // two frames and the start of a third
  ASSERT_EQ(7, ::send(fd, joined.data(), joined.size(), 0));
  ASSERT_TRUE(server.WaitFor(Is(ChannelEventKind::kCommandFrame, 966, {20, 1, 0}), milliseconds(2000)));
  // The pause makes the rest arrive in a separate read, so the split frame must be reassembled.
  std::this_thread::sleep_for(milliseconds(20));
  Bytes rest = {2, 0xAA, 0xBB};
  ASSERT_EQ(3, ::send(fd, rest.data(), rest.size(), 0));
  ASSERT_TRUE(server.WaitFor(Is(ChannelEventKind::kCommandFrame, 966, {44, 2, 0xAA, 0xBB}), milliseconds(2000)));
  auto events = server.Events();
  ASSERT_EQ(4u, events.size());
  EXPECT_EQ(ChannelEventKind::kAccepted, events[0].kind);
  EXPECT_EQ((Bytes{39, 1, 7}), events[1].bytes);
  ::close(fd);
  EXPECT_TRUE(server.WaitFor(Is(ChannelEventKind::kClosed, 966), milliseconds(2000)));
}

// A second connect on 950 ends the first with an orderly close (recv 0), and its data and Send
// then use the new session; Drop(950, true) resets it, so recv fails with ECONNRESET and a later
// Send fails.
TEST_F(ChannelServerTest, ANewSessionReplacesTheOldOne) {
  ChannelServer server({Address(2), false, {}, false});
  START(server);
  int first = Connect(Address(2), 950);
  ASSERT_TRUE(server.WaitFor(Is(ChannelEventKind::kAccepted, 950), milliseconds(2000)));
  int second = Connect(Address(2), 950);
  ASSERT_TRUE(server.WaitFor(Is(ChannelEventKind::kReplaced, 950), milliseconds(2000)));
  char byte = 0;
  EXPECT_EQ(0, ::recv(first, &byte, 1, 0));  // the old session was ended
  ASSERT_EQ(3, ::send(second, "abc", 3, 0));
  EXPECT_TRUE(server.WaitFor(Is(ChannelEventKind::kData, 950, {'a', 'b', 'c'}), milliseconds(2000)));
  EXPECT_TRUE(server.Send(950, {'x'}));
  EXPECT_EQ(1, ::recv(second, &byte, 1, 0));
  EXPECT_EQ('x', byte);
  server.Drop(950, true);
  EXPECT_EQ(-1, ::recv(second, &byte, 1, 0));
  EXPECT_EQ(ECONNRESET, errno);
  EXPECT_FALSE(server.Send(950, {'y'}));
  ::close(first);
  ::close(second);
}

// With the black-hole flag, connects to 950 and 981 get no answer: the socket stays unwritable for
// 200 ms and no event is logged.
TEST_F(ChannelServerTest, BlackHoleConnectsGetNoAnswer) {
  ChannelServer server({Address(3), true, {}, false});
  START(server);
  for (std::uint16_t port : {950, 981}) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(Address(3));
    EXPECT_NE(0, ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to));
    EXPECT_EQ(EINPROGRESS, errno);
    pollfd waiting{fd, POLLOUT, 0};
    EXPECT_EQ(0, ::poll(&waiting, 1, 200)) << port;
    ::close(fd);
  }
  EXPECT_TRUE(server.Events().empty());
}

TEST_F(ChannelServerTest, OnlyLoopbackAddressesAndUnusedPortsAreServed) {
  ChannelServer outside({0x0A000001, false, {}, false});
  std::string error;
  EXPECT_FALSE(outside.Start(error));
  EXPECT_NE(std::string::npos, error.find("loopback"));
  ChannelServer first({Address(4), false, {}, false});
  START(first);
  ChannelServer second({Address(4), false, {}, false});
  EXPECT_FALSE(second.Start(error));
  EXPECT_NE(std::string::npos, error.find("950"));
}

TEST(ChannelServerLimitTest, TheDescriptorLimitIsRaisedForManyDevices) {
  rlimit limit{};
  ASSERT_EQ(0, ::getrlimit(RLIMIT_NOFILE, &limit));
  // 34 descriptors per device plus 256 spare: 512 devices need 17,664, so the test is skipped when
  // the hard limit is lower.
  const rlim_t needed = 512 * 34 + 256;
  if (limit.rlim_max < needed) GTEST_SKIP() << "the hard descriptor limit is " << limit.rlim_max;
  EXPECT_TRUE(ChannelServer::RaiseFileLimit(512));
  ASSERT_EQ(0, ::getrlimit(RLIMIT_NOFILE, &limit));
  EXPECT_GE(limit.rlim_cur, needed);
}

}  // namespace
