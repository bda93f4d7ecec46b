// Modelled serial ports behind the driver channels, driven over real
// sockets as the driver would.
//
// Each test listens on its own 127.s.41.x address, so no lock is needed.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "devsim/channels/channel_server.h"
#include "tests/devsim_channels/channel_test_support.h"

namespace {

using namespace devsim::channels;
using std::chrono::milliseconds;

std::uint32_t Address(int last) { return channeltest::Address(41, last); }
using channeltest::Connect;

// Reads `count` bytes, or what came before `limit` passed or the peer ended.
Bytes Read(int fd, std::size_t count, milliseconds limit = milliseconds(3000)) {
  Bytes got;
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (got.size() < count) {
    auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd wait{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) break;
    std::uint8_t buffer[65536];
    ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, count - got.size()), 0);
    if (n <= 0) break;
    got.insert(got.end(), buffer, buffer + n);
  }
  return got;
}

void SendAll(int fd, const Bytes& bytes) {
  ASSERT_EQ(static_cast<ssize_t>(bytes.size()), ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL));
}

class SerialChannelsTest : public ::testing::Test {
 protected:
  // Starts a server with serial ports at 127.s.41.last and connects both
  // channels of port 1; false (test skipped) where binding is not allowed.
  bool StartAndConnect(int last, SerialOptions serial = {}) {
    ChannelOptions options;
    options.address = Address(last);
    options.serial = serial;
    server_ = std::make_unique<ChannelServer>(options);
    std::string error;
    if (!server_->Start(error)) {
      skip_ = error;
      return false;
    }
    command_ = Connect(Address(last), 966);
    data_ = Connect(Address(last), 950);
    EXPECT_GE(command_, 0);
    EXPECT_GE(data_, 0);
    for (std::uint16_t port : {966, 950}) {  // a connect completes before the server takes it
      EXPECT_TRUE(server_->WaitFor(
          [port](const ChannelEvent& e) { return e.kind == ChannelEventKind::kAccepted && e.port == port; },
          milliseconds(3000)));
    }
    return true;
  }
  void TearDown() override {
    if (command_ >= 0) ::close(command_);
    if (data_ >= 0) ::close(data_);
  }
  SerialPort& Port() { return *server_->Serial(1); }

  std::unique_ptr<ChannelServer> server_;
  int command_ = -1;
  int data_ = -1;
  std::string skip_;
};

#define START(...)                                                             \
  do {                                                                         \
    if (!StartAndConnect(__VA_ARGS__)) GTEST_SKIP() << "cannot bind: " << skip_; \
  } while (0)

TEST_F(SerialChannelsTest, TheOpenSequenceIsAnsweredByteForByte) {
  START(1);
  // 44 with host "PC", 46 split byte by byte, then 48 and 24 run together.
  SendAll(command_, {44, 10, 6, 0x03, 1, 1, 0, 0, 0, 0, 'P', 'C'});
  for (std::uint8_t byte : {46, 2, 0x2C, 0x01}) {
    SendAll(command_, {byte});
    std::this_thread::sleep_for(milliseconds(5));
  }
  SendAll(command_, {48, 1, 16, 24, 2, 0x11, 0x13});
  Bytes expected = {44, 3, 1, 1, 1, 38, 0x20, 0xB0, 0x80, 46, 'O', 'K', 48, 'O', 'K', 24, 'O', 'K'};
  EXPECT_EQ(expected, Read(command_, expected.size()));
  auto records = Port().Records();
  ASSERT_EQ(4u, records.size());
  EXPECT_EQ("PC", records[0].after.host_name);
  EXPECT_EQ(300, records[1].after.resent_timeout);
  EXPECT_EQ(0x13, records[3].after.xoff);
  EXPECT_TRUE(server_->WaitFor(
      [](const ChannelEvent& e) { return e.kind == ChannelEventKind::kSent && e.port == 966 && e.bytes[0] == 24; },
      milliseconds(2000)));
}

TEST_F(SerialChannelsTest, LoopbackCarriesAMebibyteIntactWithPacingOff) {
  START(2, SerialOptions{DataMode::kLoopback, false, 4096, true, true, {}});
  Bytes data(1 << 20);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  std::thread writer([&] {
    std::size_t sent = 0;
    while (sent < data.size()) {
      ssize_t n = ::send(data_, data.data() + sent, std::min<std::size_t>(8192, data.size() - sent), MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  });
  Bytes back = Read(data_, data.size(), milliseconds(60000));
  writer.join();
  ASSERT_EQ(data.size(), back.size());
  EXPECT_TRUE(data == back);
}

TEST_F(SerialChannelsTest, AScriptedPeerSeesTheDriversBytesAndFeedsItsOwn) {
  START(3, SerialOptions{DataMode::kScriptedPeer, false, 4096, true, true, {}});
  SendAll(data_, {'A', 'T', '\r'});
  ASSERT_TRUE(Port().WaitForPeerData(3, milliseconds(3000)));
  EXPECT_EQ((Bytes{'A', 'T', '\r'}), Port().TakePeerData());
  Port().PushPeerData({'O', 'K', '\r'});
  EXPECT_EQ((Bytes{'O', 'K', '\r'}), Read(data_, 3));
}

TEST_F(SerialChannelsTest, APollReachesTheDriverAndItsAnswerIsRecorded) {
  START(4);
  ASSERT_TRUE(Port().SendPoll(0x5A));
  EXPECT_EQ((Bytes{39, 1, 0x5A}), Read(command_, 3));
  SendAll(command_, {40, 1, 0x5A});
  ASSERT_TRUE(Port().WaitForCommand(40, milliseconds(3000)));
  EXPECT_EQ("poll answer 90 (answers the last poll)", Port().Records().back().meaning);
}

TEST_F(SerialChannelsTest, ASplitReplyArrivesInTwoPieces) {
  START(5);
  // A gap far longer than the first read's limit, so a loaded machine still
  // sees the two pieces apart.
  Port().AddFault({std::uint8_t{19}, FaultAction::kSplit, milliseconds(500), 2, 1});
  SendAll(command_, {19, 0});
  EXPECT_EQ((Bytes{19, 3}), Read(command_, 5, milliseconds(250)));
  EXPECT_EQ((Bytes{1, 1, 1}), Read(command_, 3));
}

struct EndCase {
  FaultAction action;
  int error;  // what the driver's next receive sees: 0 for an orderly end
};

class SessionEndTest : public SerialChannelsTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(SessionEndTest, AFaultEndsBothChannelsInsteadOfReplying) {
  START(6);
  Port().AddFault({std::uint8_t{44}, GetParam().action, milliseconds(0), 1, 1});
  SendAll(command_, {44, 8, 6, 3, 1, 1, 0, 0, 0, 0});
  for (int fd : {command_, data_}) {
    pollfd wait{fd, POLLIN, 0};
    ASSERT_EQ(1, ::poll(&wait, 1, 3000));
    std::uint8_t byte = 0;
    errno = 0;
    ssize_t n = ::recv(fd, &byte, 1, 0);
    if (GetParam().error == 0) {
      EXPECT_EQ(0, n);
    } else {
      EXPECT_EQ(-1, n);
      EXPECT_EQ(GetParam().error, errno);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ResetOrClose, SessionEndTest,
                         ::testing::Values(EndCase{FaultAction::kReset, ECONNRESET}, EndCase{FaultAction::kClose, 0}));

TEST_F(SerialChannelsTest, ARefusedPortRefusesUntilOpenedAgain) {
  START(7);
  ASSERT_TRUE(server_->Refuse(966, true));
  EXPECT_EQ(-1, Connect(Address(7), 966));
  EXPECT_EQ(ECONNREFUSED, errno);
  SendAll(command_, {19, 0});  // the session already there goes on
  EXPECT_EQ((Bytes{19, 3, 1, 1, 1}), Read(command_, 5));
  ASSERT_TRUE(server_->Refuse(966, false));
  int again = Connect(Address(7), 966);
  EXPECT_GE(again, 0);
  if (again >= 0) ::close(again);
  EXPECT_FALSE(server_->Refuse(1234, true));
}

// A device reads its network buffers as they fill, so a 47 counts the data
// sent before it, however the two sockets' bytes meet in the server's loop.
// Each round starts with an empty queue (a 47 with a wait answers once the
// line sent everything), then the data and a 47 without a wait go out back
// to back.
TEST_F(SerialChannelsTest, A47CountsTheDataSentBeforeIt) {
  START(9, SerialOptions{DataMode::kScriptedPeer, true, 4096, true, true, {}});
  for (int fd : {command_, data_}) {  // as the driver sends: no Nagle delay
    int on = 1;
    ASSERT_EQ(0, ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on));
  }
  const Bytes data(20, 0x55);  // 21 ms at 9600 baud
  auto answer_of_47 = [&](std::uint8_t wait_ms) {
    SendAll(command_, {47, 4, wait_ms, 0, 0, 0});
    const Bytes reply = Read(command_, 4);
    EXPECT_EQ(4u, reply.size());
    return reply.size() == 4 && reply[0] == 47 ? reply[2] | reply[3] << 8 : -1;
  };
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(0, answer_of_47(200));
    // A command answered at once: the loop may still be on its way back to
    // its wait when the data and the 47 arrive, and then finds the command
    // socket first.
    SendAll(command_, {19, 0});
    ASSERT_EQ(5u, Read(command_, 5).size());
    SendAll(data_, data);
    EXPECT_GT(answer_of_47(0), 10) << "the line cannot have sent half of it yet";
  }
}

TEST_F(SerialChannelsTest, WithoutTheSerialOptionCommandsGoUnanswered) {
  ChannelServer server({Address(8), false, {}, false});
  std::string error;
  if (!server.Start(error)) GTEST_SKIP() << error;
  EXPECT_EQ(nullptr, server.Serial(1));
  int fd = Connect(Address(8), 966);
  SendAll(fd, {19, 0});
  EXPECT_TRUE(Read(fd, 1, milliseconds(100)).empty());
  ::close(fd);
}

}  // namespace
