// The IP-location listener over loopback: reports from a test socket and
// from devsim's reporter, the poll's results, and the sockets it accepts.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>

#include "devsim/location/location_reporter.h"
#include "lvapi_fixture.h"
#include "query_bytes.h"

namespace lvtest {
namespace {

class LocationTest : public LvapiTest {
 protected:
  void SetUp() override {
    LvapiTest::SetUp();
    ASSERT_EQ(dsc_IPLocationStart(&socket_, Ip("127.0.0.1"), 0), 1);
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ASSERT_EQ(getsockname(socket_, reinterpret_cast<sockaddr*>(&bound), &length), 0);
    port_ = ntohs(bound.sin_port);
  }
  void TearDown() override {
    if (socket_ >= 0) {
      EXPECT_EQ(dsc_IPLocationEnd(socket_), 1);
    }
    LvapiTest::TearDown();
  }

  void Send(const Bytes& datagram) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = Ip("127.0.0.1");
    to.sin_port = htons(port_);
    EXPECT_EQ(sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to),
                     sizeof to),
              static_cast<ssize_t>(datagram.size()));
    close(fd);
  }

  // Polls until something other than "nothing waiting" comes, for up to a
  // second: the datagram was sent before, only its delivery is awaited.
  int PollFor(Bytes& record) {
    int result = -1;
    for (int i = 0; i < 200 && result == -1; ++i) {
      result = dsc_IPLocationPoll(socket_, record.data());
      if (result == -1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return result;
  }

  // For a datagram that is no report: -1 both before and after it arrives,
  // so polls go on until the socket is empty; every result they gave.
  std::set<int> PollUntilEmpty(Bytes& record) {
    std::set<int> results;
    for (int i = 0; i < 200; ++i) {
      results.insert(dsc_IPLocationPoll(socket_, record.data()));
      pollfd p{socket_, POLLIN, 0};
      if (poll(&p, 1, 0) == 0 && i > 10) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return results;
  }

  int socket_ = -1;
  std::uint16_t port_ = 0;
};

TEST_F(LocationTest, NothingWaitingGivesMinus1AtOnce) {
  Bytes record(64, kUntouched);
  EXPECT_EQ(dsc_IPLocationPoll(socket_, record.data()), -1);
  EXPECT_EQ(record, Bytes(64, kUntouched));
}

TEST_F(LocationTest, AReportFillsOnlyTheFieldsOfItsItems) {
  Send(Cat({B({'T', 'E', 'S', 'K', 5, 4, 127, 0, 1, 9})}));
  Bytes record(64, kUntouched);
  EXPECT_EQ(PollFor(record), 1);
  Bytes expected(64, kUntouched);
  std::memcpy(expected.data() + 56, "\x7f\x00\x01\x09", 4);
  EXPECT_EQ(record, expected);
}

// Longer than a report may be: no report (-1, as for any other junk), not
// socket trouble; it is read and gone, and the socket goes on.
TEST_F(LocationTest, ADatagramOver128BytesIsNoReportAndOneOf128IsRead) {
  Send(Cat({B({'T', 'E', 'S', 'K'}), Bytes(125, 0x07)}));
  Bytes record(64, kUntouched);
  EXPECT_EQ(PollUntilEmpty(record), std::set<int>{-1});
  EXPECT_EQ(record, Bytes(64, kUntouched));
  Send(Cat({B({'T', 'E', 'S', 'K', 7, 122}), Bytes(122, 0x07)}));
  EXPECT_EQ(PollFor(record), 1);
}

TEST_F(LocationTest, AnotherMagicGivesMinus1AndLeavesTheRecord) {
  Send(B({'T', 'E', 'S', 'T', 5, 4, 1, 2, 3, 4}));
  Bytes record(64, kUntouched);
  EXPECT_EQ(PollUntilEmpty(record), std::set<int>{-1});
  EXPECT_EQ(record, Bytes(64, kUntouched));
}

// Reports must outlast a burst of other datagrams between two reads: the
// socket gets a receive buffer of 4 MiB, or as much as the system lets an
// unprivileged socket have (the system counts it twice).
TEST_F(LocationTest, TheListenerHasAReceiveBufferForBursts) {
  long system_limit = 0;
  std::ifstream("/proc/sys/net/core/rmem_max") >> system_limit;
  ASSERT_GT(system_limit, 0);
  int granted = 0;
  socklen_t size = sizeof granted;
  ASSERT_EQ(getsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &granted, &size), 0);
  EXPECT_GE(granted, 2 * std::min(system_limit, 4L << 20));
}

TEST_F(LocationTest, OnlySocketsTheLibraryOpenedArePolledOrClosed) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  Bytes record(64);
  EXPECT_EQ(dsc_IPLocationPoll(pipe_fds[0], record.data()), -5);
  EXPECT_EQ(dsc_IPLocationEnd(pipe_fds[0]), -5);
  EXPECT_EQ(dsc_IPLocationPoll(-1, record.data()), -5);
  EXPECT_EQ(dsc_IPLocationPoll(socket_, nullptr), -5);
  // The pipe is still open: End did not close it.
  EXPECT_EQ(write(pipe_fds[1], "x", 1), 1);
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

TEST_F(LocationTest, AFailedStartWritesMinus1AndAnEndedSocketIsNoLongerAccepted) {
  std::int32_t second = 1234;
  EXPECT_EQ(dsc_IPLocationStart(&second, Ip("127.0.0.1"), port_), -3);  // the port is taken
  EXPECT_EQ(second, -1);
  EXPECT_EQ(dsc_IPLocationStart(nullptr, 0, 0), -5);
  EXPECT_EQ(dsc_IPLocationEnd(socket_), 1);
  Bytes record(64);
  EXPECT_EQ(dsc_IPLocationPoll(socket_, record.data()), -5);
  EXPECT_EQ(dsc_IPLocationEnd(socket_), -5);
  socket_ = -1;
}

TEST_F(LocationTest, DevsimReportsItselfToTheTargetItsSettingsName) {
  StartDevices(1);
  engine_->ModifySettings(0, [&](devsim::model::DeviceSettings& s) {
    std::strcpy(s.interfaces[0].location_target, "127.0.0.1");
    s.interfaces[0].location_port = port_;
    s.interfaces[0].location_period = 0;
  });
  devsim::location::LocationReporter reporter(*engine_, {{0}, {}, false, nullptr});
  EXPECT_EQ(reporter.SendNow(0), "");
  Bytes record(64, kUntouched);
  ASSERT_EQ(PollFor(record), 1);
  const devsim::Device& device = engine_->Devices()[0];
  const auto settings = engine_->Settings(0);
  EXPECT_EQ(Bytes(record.begin(), record.begin() + 40), Text(settings.name, 40));
  EXPECT_EQ(Bytes(record.begin() + 40, record.begin() + 44),
            Bytes(device.id_bytes.begin(), device.id_bytes.end()));
  EXPECT_EQ(Bytes(record.begin() + 44, record.begin() + 46),
            Bytes(device.type_bytes.begin(), device.type_bytes.end()));
  EXPECT_EQ(Bytes(record.begin() + 46, record.begin() + 52), Bytes(device.mac.begin(), device.mac.end()));
  EXPECT_EQ(Bytes(record.begin() + 52, record.begin() + 56), Bytes(4, kUntouched));  // no item 4
  std::uint32_t ip = 0;
  std::memcpy(&ip, record.data() + 56, 4);
  EXPECT_EQ(ip, device.addr);
}

TEST_F(LocationTest, DevsimSendsPeriodicallyOnItsOwnPeriod) {
  StartDevices(1);
  engine_->ModifySettings(0, [&](devsim::model::DeviceSettings& s) {
    std::strcpy(s.interfaces[0].location_target, "127.0.0.1");
    s.interfaces[0].location_port = port_;
    s.interfaces[0].location_period = 5;  // 100 ms at the tests' time scale
  });
  devsim::location::LocationReporter reporter(*engine_, {{0}, {}, true, nullptr});
  reporter.Start();
  Bytes record(64);
  int reports = 0;
  for (int i = 0; i < 400 && reports < 3; ++i) {
    if (dsc_IPLocationPoll(socket_, record.data()) == 1) ++reports;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  reporter.Stop();
  EXPECT_EQ(reports, 3);
}

// The reporter sleeps while no device has a period; a period set later
// wakes it at once.
TEST_F(LocationTest, DevsimStartsReportingWhenAPeriodIsSet) {
  StartDevices(1);
  engine_->ModifySettings(0, [&](devsim::model::DeviceSettings& s) {
    std::strcpy(s.interfaces[0].location_target, "127.0.0.1");
    s.interfaces[0].location_port = port_;
    s.interfaces[0].location_period = 0;
  });
  devsim::location::LocationReporter reporter(*engine_, {{0}, {}, true, nullptr});
  reporter.Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Bytes record(64);
  EXPECT_EQ(dsc_IPLocationPoll(socket_, record.data()), -1);
  engine_->ModifySettings(0, [](devsim::model::DeviceSettings& s) { s.interfaces[0].location_period = 60; });
  int reports = 0;
  for (int i = 0; i < 400 && reports == 0; ++i) {
    if (dsc_IPLocationPoll(socket_, record.data()) == 1) ++reports;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  reporter.Stop();
  EXPECT_EQ(reports, 1);
}

TEST_F(LocationTest, DevsimRefusesTargetsOutsideLoopbackAndNames) {
  StartDevices(1);
  std::vector<std::string> refusals;
  devsim::location::LocationReporter reporter(
      *engine_, {{0}, {}, false, [&](const std::string& e) { refusals.push_back(e); }});
  for (const char* target : {"10.1.2.3", "192.168.1.255", "localhost", "127.0.0.1.example", ""}) {
    engine_->ModifySettings(0, [&](devsim::model::DeviceSettings& s) {
      std::strcpy(s.interfaces[0].location_target, target);
      s.interfaces[0].location_port = port_;
    });
    EXPECT_NE(reporter.SendNow(0), "") << target;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Bytes record(64);
  EXPECT_EQ(dsc_IPLocationPoll(socket_, record.data()), -1);
}

}  // namespace
}  // namespace lvtest
