// devsim's fault options: what the command line accepts, and what each
// fault does to a running emulation (management port, sessions, driver
// channels), offline windows included.
#include "devsim/program/fault_options.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devsim/program/fault_schedule.h"

namespace {

using devsim::FaultKind;
using devsim::FaultOption;
using Bytes = std::vector<std::uint8_t>;

// Defaults fill the rejected cases, whose kind, value, delay and selector are never checked.
struct ParseCase {
  const char* text;
  bool ok;
  FaultKind kind = FaultKind::kDrop;
  int value = 0;
  int after_s = 0;
  const char* which = "";
};

// Accepted here: `which:kind=value`, `refuse` and `reset` with no value, and
// `offline=seconds@after`. Rejected: a drop count that is missing, zero, doubly signed or followed
// by letters; status 0 or 256; a negative delay; a value on refuse; offline 0; an empty or
// negative start; an unknown kind; a missing selector.
TEST(FaultOptions, KindsValuesAndRangesAreCheckedStrictly) {
  const ParseCase cases[] = {
      {"3:drop=2", true, FaultKind::kDrop, 2, 0, "3"},
      {"0-9:delay=1500", true, FaultKind::kDelay, 1500, 0, "0-9"},
      {"all:delay=0", true, FaultKind::kDelay, 0, 0, "all"},
      {"all:status=0xfb", true, FaultKind::kStatus, 0xfb, 0, "all"},
      {"2:short=10", true, FaultKind::kShort, 10, 0, "2"},
      {"127.0.1.5:refuse", true, FaultKind::kRefuse, 0, 0, "127.0.1.5"},
      {"1:reset", true, FaultKind::kReset, 0, 0, "1"},
      {"1:offline=30", true, FaultKind::kOffline, 30, 0, "1"},
      {"1:offline=30@60", true, FaultKind::kOffline, 30, 60, "1"},
      {"1:drop", false},
      {"1:drop=0", false},
      {"1:drop=--2", false},
      {"1:drop=2x", false},
      {"1:status=0", false},
      {"1:status=256", false},
      {"1:delay=-5", false},
      {"1:refuse=1", false},
      {"1:offline=0", false},
      {"1:offline=5@", false},
      {"1:offline=5@-1", false},
      {"1:explode", false},
      {"drop=2", false},
      {":drop=2", false},
  };
  // Each case streams its text into the failure message, so a failing row names itself.
  for (const ParseCase& c : cases) {
    std::string error;
    std::optional<FaultOption> option = devsim::ParseFaultOption(c.text, &error);
    ASSERT_EQ(option.has_value(), c.ok) << c.text;
    if (!c.ok) {
      // A rejection must also explain itself through the error string.
      EXPECT_FALSE(error.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(option->kind, c.kind) << c.text;
    EXPECT_EQ(option->value, c.value) << c.text;
    EXPECT_EQ(option->after_s, c.after_s) << c.text;
    EXPECT_EQ(option->which, c.which) << c.text;
  }
}

TEST(FaultOptions, DevicesAreNamedByIndexRangeOrAddress) {
  const auto devices = devsim::MakeDevices(devsim::AddressSeries(inet_addr("127.0.1.1"), 4));
  auto select = [&](const char* which) {
    std::string error;
    // A rejected selection becomes {-1}, so it compares like a result.
    return devsim::SelectDevices(which, devices, &error).value_or(std::vector<int>{-1});
  };
  EXPECT_EQ(select("all"), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(select("2"), (std::vector<int>{2}));
  EXPECT_EQ(select("1-2"), (std::vector<int>{1, 2}));
  // A range running past the last device is clipped ("2-9" gives 2 and 3), but one wholly past it
  // ("9-12"), a reversed one ("2-1") or index 4 selects nothing.
  EXPECT_EQ(select("2-9"), (std::vector<int>{2, 3}));
  EXPECT_EQ(select("127.0.1.3"), (std::vector<int>{2}));
  for (const char* none : {"4", "9-12", "127.0.9.9", "2-1", "-1", "x", "1.2.3", ""}) {
    EXPECT_EQ(select(none), (std::vector<int>{-1})) << none;
  }
}

// Device addresses of this process (127.s.42.x), so that runs side by side
// do not meet.
std::uint32_t DeviceAddress(int last) {
  auto octet = static_cast<std::uint32_t>(100 + getpid() % 150);
  // htonl gives network order, as inet_addr does, so results compare directly with sockaddr
  // fields.
  return htonl(0x7F000000u | octet << 16 | 42u << 8 | static_cast<std::uint32_t>(last));
}

class FaultScheduleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    devsim::EngineConfig config;
    for (int i = 1; i <= 3; ++i) config.addresses.push_back(DeviceAddress(i));
    engine_ = std::make_unique<devsim::Engine>(config);
    ASSERT_EQ(engine_->Start(), "");
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = inet_addr("127.0.0.1");
    ASSERT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
  }
  void TearDown() override {
    // Channel and session servers are released before the engine they were built on is stopped;
    // the socket is closed only if SetUp opened it.
    channels_.clear();
    sessions_.reset();
    if (engine_) engine_->Stop();
    if (socket_ >= 0) ::close(socket_);
  }

  // Starts sessions and channel servers as the program does; false (test
  // skipped) when ports below 1024 cannot be bound.
  bool StartServing(const devsim::FaultSchedule& schedule, std::string* error) {
    devsim::session::SessionOptions options;
    options.devices = {0, 1, 2};
    sessions_ = std::make_unique<devsim::session::SessionServer>(*engine_, options);
    if (std::string failed = sessions_->Start(); !failed.empty()) {
      *error = failed;
      return false;
    }
    for (int device = 0; device < 3; ++device) {
      devsim::channels::ChannelOptions options;
      // Channel options take the address in host order, hence ntohl; Ask and ConnectError use
      // network order directly.
      options.address = ntohl(DeviceAddress(device + 1));
      options.serial = devsim::channels::SerialOptions{};
      // The ports this device's faults close are handed to its channel server before it starts.
      options.closed_ports = schedule.ClosedPorts(device);
      auto server = std::make_unique<devsim::channels::ChannelServer>(options);
      if (!server->Start(*error)) return false;
      channels_.push_back(std::move(server));
    }
    emulation_.engine = engine_.get();
    emulation_.sessions = sessions_.get();
    // Gives the schedule a way to reach a device's channel server by index; an index outside the
    // started servers is ignored.
    emulation_.with_channels = [this](int device, const std::function<void(devsim::channels::ChannelServer&)>& work) {
      if (device >= 0 && device < static_cast<int>(channels_.size())) work(*channels_[static_cast<std::size_t>(device)]);
    };
    return true;
  }

  // A search sent to the device's own address: its reply, or nothing
  // within `wait_ms`.
  std::optional<Bytes> Ask(int device, int wait_ms = 300) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = DeviceAddress(device + 1);
    to.sin_port = htons(4800);
    // The last byte counts requests, truncated to eight bits.
    const std::uint8_t request[8] = {1, 0, 0, 8, 0, 0, 0, static_cast<std::uint8_t>(++asked_)};
    EXPECT_EQ(::sendto(socket_, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 8);
    pollfd ready{socket_, POLLIN, 0};
    // A timeout or poll error gives nullopt, which tests read as "no reply".
    if (::poll(&ready, 1, wait_ms) != 1) return std::nullopt;
    Bytes reply(64);
    ssize_t got = ::recv(socket_, reply.data(), reply.size(), 0);
    // A failed recv leaves an empty reply instead of a negative size.
    reply.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return reply;
  }

  // 0 when a TCP connect to the device's port succeeds, else its errno.
  static int ConnectError(int device, std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = DeviceAddress(device + 1);
    to.sin_port = htons(port);
    // errno is read before close, which could overwrite it.
    int result = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 ? 0 : errno;
    ::close(fd);
    return result;
  }

  // Parses each text and builds a schedule over the engine's devices; a failed Make is reported
  // with its error.
  devsim::FaultSchedule Schedule(const std::vector<const char*>& texts) {
    std::vector<FaultOption> options;
    for (const char* text : texts) options.push_back(*devsim::ParseFaultOption(text, nullptr));
    std::string error;
    std::optional<devsim::FaultSchedule> schedule = devsim::FaultSchedule::Make(options, engine_->Devices(), &error);
    EXPECT_TRUE(schedule.has_value()) << error;
    return *schedule;
  }

  std::unique_ptr<devsim::Engine> engine_;
  std::unique_ptr<devsim::session::SessionServer> sessions_;
  std::vector<std::unique_ptr<devsim::channels::ChannelServer>> channels_;
  devsim::Emulation emulation_;
  int socket_ = -1;
  int asked_ = 0;
};

// Device 0 swallows two replies and answers the third in full, device 1's replies carry status
// byte 0x55, and device 2's are cut to 10 bytes; a selector past the three devices makes Make fail
// naming the count.
TEST_F(FaultScheduleTest, ManagementRepliesAreDroppedChangedOrCut) {
  devsim::FaultSchedule schedule = Schedule({"0:drop=2", "1:status=0x55", "2:short=10"});
  // Only the engine is supplied, since these faults act on management replies alone.
  devsim::Emulation emulation{engine_.get(), nullptr, {}};
  schedule.ApplyAtStart(emulation);
  EXPECT_FALSE(Ask(0).has_value());
  EXPECT_FALSE(Ask(0).has_value());
  std::optional<Bytes> third = Ask(0, 2000);
  ASSERT_TRUE(third.has_value());
  EXPECT_EQ(third->size(), 24u);
  std::optional<Bytes> status = Ask(1, 2000);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ((*status)[1], 0x55);
  std::optional<Bytes> cut = Ask(2, 2000);
  ASSERT_TRUE(cut.has_value());
  EXPECT_EQ(cut->size(), 10u);
  std::string error;
  EXPECT_FALSE(devsim::FaultSchedule::Make({*devsim::ParseFaultOption("7:drop=1", nullptr)}, engine_->Devices(),
                                           &error));
  EXPECT_NE(error.find("names none of the 3 devices"), std::string::npos) << error;
}

// Device 0's reply is held about 400 ms: nothing arrives within 100 ms, then it comes within 3 s
// from device 0's own address, while device 1 answers within 100 ms.
TEST_F(FaultScheduleTest, ADelayHoldsTheReplyBack) {
  devsim::FaultSchedule schedule = Schedule({"0:delay=400"});
  devsim::Emulation emulation{engine_.get(), nullptr, {}};
  schedule.ApplyAtStart(emulation);
  EXPECT_FALSE(Ask(0, 100).has_value());
  pollfd ready{socket_, POLLIN, 0};
  ASSERT_EQ(::poll(&ready, 1, 3000), 1);
  std::uint8_t late[64];
  sockaddr_in from{};
  socklen_t length = sizeof from;
  EXPECT_EQ(::recvfrom(socket_, late, sizeof late, 0, reinterpret_cast<sockaddr*>(&from), &length), 24);
  EXPECT_EQ(from.sin_addr.s_addr, DeviceAddress(1));
  std::optional<Bytes> other = Ask(1, 100);  // the others answer at once
  ASSERT_TRUE(other.has_value());
  EXPECT_EQ(other->size(), 24u);
}

// Device 0 refuses the session port 4900 and channel ports 966 and 950; device 2, with no fault,
// accepts; device 1 accepts the TCP connect and then ends it.
TEST_F(FaultScheduleTest, RefusedAndResetConnectsOfSessionsAndChannels) {
  devsim::FaultSchedule schedule = Schedule({"0:refuse", "1:reset"});
  std::string error;
  // Skipped, not failed, when the servers cannot bind, such as ports below 1024 without privilege.
  if (!StartServing(schedule, &error)) GTEST_SKIP() << "cannot serve: " << error;
  schedule.ApplyAtStart(emulation_);
  EXPECT_EQ(ConnectError(0, 4900), ECONNREFUSED);
  EXPECT_EQ(ConnectError(0, 966), ECONNREFUSED);
  EXPECT_EQ(ConnectError(0, 950), ECONNREFUSED);
  EXPECT_EQ(ConnectError(2, 4900), 0);
  EXPECT_EQ(ConnectError(2, 966), 0);

  // Device 1: the session is reset as it connects.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = DeviceAddress(2);
  to.sin_port = htons(4900);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  pollfd ready{fd, POLLIN, 0};
  // The reset must become readable within 2 s; recv then gives 0 or an error, never a byte.
  ASSERT_EQ(::poll(&ready, 1, 2000), 1);
  std::uint8_t byte = 0;
  EXPECT_LE(::recv(fd, &byte, 1, 0), 0);
  ::close(fd);
}

// offline=1 takes device 1 down from time 0 for 1 s: it ignores searches and refuses ports 966 and
// 4900 while device 0 still answers. Advance(1000) ends the window, returns -1 with nothing left
// to do, reports the return, and the ports reopen.
TEST_F(FaultScheduleTest, AnOfflineDeviceAnswersNothingAndComesBack) {
  devsim::FaultSchedule schedule = Schedule({"1:offline=1"});
  std::string error;
  if (!StartServing(schedule, &error)) GTEST_SKIP() << "cannot serve: " << error;
  schedule.ApplyAtStart(emulation_);
  std::vector<std::pair<int, bool>> told;
  // Registered before the first Advance, so it sees both the start and the end of the window.
  schedule.OnOffline([&](int device, bool offline) { told.emplace_back(device, offline); });
  EXPECT_EQ(ConnectError(1, 966), 0);
  EXPECT_EQ(schedule.Advance(emulation_, 0), 1000);  // the window closes in 1 s
  EXPECT_EQ(told, (std::vector<std::pair<int, bool>>{{1, true}}));
  EXPECT_FALSE(Ask(1).has_value());
  EXPECT_TRUE(Ask(0, 2000).has_value());
  EXPECT_EQ(ConnectError(1, 966), ECONNREFUSED);
  // Session ports are polled for up to 2 s, unlike the channel port checked directly above.
  EXPECT_TRUE(sessions_->WaitUntil([&] { return ConnectError(1, 4900) == ECONNREFUSED; },
                                   std::chrono::milliseconds(2000)));
  EXPECT_EQ(schedule.Advance(emulation_, 1000), -1);
  EXPECT_EQ(told, (std::vector<std::pair<int, bool>>{{1, true}, {1, false}}));
  EXPECT_EQ(ConnectError(1, 966), 0);
  EXPECT_TRUE(sessions_->WaitUntil([&] { return ConnectError(1, 4900) == 0; }, std::chrono::milliseconds(3000)));
  std::optional<Bytes> back = Ask(1, 2000);
  EXPECT_TRUE(back.has_value());
}

}  // namespace
