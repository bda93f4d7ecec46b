// dsc_GetDSINFO and the UDP exchange beneath it, against devsim.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "lvapi/tksock/port_series.h"
#include "tests/lvapi/lvapi_fixture.h"

namespace lvtest {
namespace {

using devsim::FaultPlan;

// Counts the requests of type 0x01 that devsim received, the kind dsc_GetDSINFO sends.
class DeviceInfoTest : public LvapiTest {
 protected:
  std::size_t RequestCount() { return engine_->Log().Received(0x01).size(); }
};

TEST_F(DeviceInfoTest, FillsTheFieldsThatAreZero) {
  StartDevices(3);
  // Only reach_ip and local_ip are given. After the exchange the whole record, in both the
  // caller's struct and the handle's slot, equals device 1's.
  _DS_INFO info{};
  info.reach_ip = Ip("127.0.1.2");
  info.local_ip = Ip("127.0.0.1");
  int handle = Attach(info);
  ASSERT_EQ(dsc_GetDSINFO(handle, &info), 1);
  _DS_INFO expected = RecordOf(1);
  EXPECT_EQ(std::memcmp(&info, &expected, sizeof info), 0);
  auto slot = lvapi::HandleTable::Instance().View(handle);
  ASSERT_TRUE(slot);
  EXPECT_EQ(std::memcmp(&slot->record, &expected, sizeof info), 0);
  // The request is the 8-byte header only.
  auto requests = engine_->Log().Received(0x01);
  ASSERT_EQ(requests.size(), 1u);
  // Type 1 followed by 0, 0, 8, then four zero bytes.
  EXPECT_EQ(requests[0].bytes, (std::vector<std::uint8_t>{1, 0, 0, 8, 0, 0, 0, 0}));
  EXPECT_EQ(requests[0].to_addr, Ip("127.0.1.2"));
}

TEST_F(DeviceInfoTest, DisagreeingRecordFailsAndLeavesTheSlot) {
  StartDevices(2);
  _DS_INFO original = RecordOf(0);
  int handle = Attach(original);
  _DS_INFO asked = RecordOf(1);
  // Flipping every bit of the last MAC byte keeps device 1's address while naming a device that
  // does not exist.
  asked.mac[5] ^= 0xff;  // device 1's address, another MAC
  _DS_INFO before = asked;
  // A reply that contradicts the given fields fails with -1 and changes neither the caller's
  // struct nor the slot.
  EXPECT_EQ(dsc_GetDSINFO(handle, &asked), -1);
  EXPECT_EQ(std::memcmp(&asked, &before, sizeof asked), 0);
  auto slot = lvapi::HandleTable::Instance().View(handle);
  EXPECT_EQ(std::memcmp(&slot->record, &original, sizeof original), 0);
}

// `retries` goes to Attach. `result` and `requests` are the expected return code and the expected
// number of datagrams devsim sees.
struct ExchangeCase {
  const char* name;
  FaultPlan plan;
  int retries;
  int result;
  std::size_t requests;
};

void PrintTo(const ExchangeCase& c, std::ostream* out) { *out << c.name; }

class DeviceInfoExchange : public DeviceInfoTest,
                           public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(DeviceInfoExchange, ResendsAndAcceptsOnlyGoodReplies) {
  const ExchangeCase& c = GetParam();
  StartDevices(1);
  engine_->DeviceFaults().Set(0, c.plan);
  _DS_INFO info = RecordOf(0);
  int handle = Attach(info, 40, c.retries);
  EXPECT_EQ(dsc_GetDSINFO(handle, &info), c.result);
  EXPECT_EQ(RequestCount(), c.requests);
}

// drop_next = 9 exceeds every retry count, so those devices stay silent. Retries 0 still send
// once, and otherwise each retry is one request. Replies with a bad status, key or length count as
// no reply and end in -2.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceInfoExchange,
    ::testing::Values(
        ExchangeCase{"answers", FaultPlan{}, 3, 1, 1},
        ExchangeCase{"second_send_answered", FaultPlan{.drop_next = 1}, 2, 1, 2},
        ExchangeCase{"silent_retries_3", FaultPlan{.drop_next = 9}, 3, -2, 3},
        ExchangeCase{"silent_retries_0_sends_once", FaultPlan{.drop_next = 9}, 0, -2, 1},
        ExchangeCase{"silent_retries_5", FaultPlan{.drop_next = 9}, 5, -2, 5},
        ExchangeCase{"status_1_ignored", FaultPlan{.wrong_status = 1}, 2, -2, 2},
        ExchangeCase{"key_without_bit7_ignored", FaultPlan{.wrong_key = true}, 2, -2, 2},
        ExchangeCase{"short_reply_ignored", FaultPlan{.short_length = 20}, 1, -2, 1},
        ExchangeCase{"header_only_ignored", FaultPlan{.short_length = 7}, 1, -2, 1}),
    [](const auto& info) { return std::string(info.param.name); });

int g_progress_calls = 0;
int g_progress_code = 0;
int g_progress_user = 0;
// Returning 0 cancels the exchange; the arguments are recorded in the globals for the checks
// below.
int CancelAtOnce(int32_t code, int32_t, int32_t, int32_t user) {
  ++g_progress_calls;
  g_progress_code = code;
  g_progress_user = user;
  return 0;
}

TEST_F(DeviceInfoTest, ProgressCallbackCancelsWithoutWaiting) {
  StartDevices(1);
  engine_->DeviceFaults().Set(0, FaultPlan{.drop_next = 9});
  _DS_INFO info = RecordOf(0);
  int handle = Attach(info, 5000, 5);
  ASSERT_EQ(dsc_LibSetProc(handle, CancelAtOnce, 77), 1);
  auto start = std::chrono::steady_clock::now();
  // With a 5000 ms timeout and 5 retries, waiting out the silence would take far longer than 2 s.
  // The callback's 0 ends the exchange with -4 after one call, passing code 1 and the user value
  // 77 given to dsc_LibSetProc.
  EXPECT_EQ(dsc_GetDSINFO(handle, &info), -4);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(g_progress_calls, 1);
  EXPECT_EQ(g_progress_code, 1);
  EXPECT_EQ(g_progress_user, 77);
}

TEST_F(DeviceInfoTest, LateReplyOfAnotherDeviceIsNotTaken) {
  StartDevices(2);
  // Device 0 answers long after its exchange gave up; device 1 answers
  // after that, so device 0's reply reaches device 1's exchange first.
  engine_->DeviceFaults().Set(0, FaultPlan{.delay_ms = 150});
  engine_->DeviceFaults().Set(1, FaultPlan{.delay_ms = 150});
  _DS_INFO first = RecordOf(0);
  int h0 = Attach(first, 50, 1);
  // Device 0's exchange gives up after 50 ms, while its reply still arrives 150 ms later.
  EXPECT_EQ(dsc_GetDSINFO(h0, &first), -2);
  _DS_INFO second{};
  second.reach_ip = Ip("127.0.1.2");
  int h1 = Attach(second, 1000, 1);
  ASSERT_EQ(dsc_GetDSINFO(h1, &second), 1);
  _DS_INFO expected = RecordOf(1);
  // local_ip was not given and is not filled from the reply.
  expected.local_ip = 0;
  EXPECT_EQ(std::memcmp(&second, &expected, sizeof second), 0);
}

TEST_F(DeviceInfoTest, ReachAddressZeroIsRefused) {
  StartDevices(1);
  _DS_INFO info{};
  int handle = Attach(info);
  // A zero reach address fails with -3 before anything is sent.
  EXPECT_EQ(dsc_GetDSINFO(handle, &info), -3);
  EXPECT_TRUE(engine_->Log().Snapshot().empty());
}

// A socket on the any-address holding one port of the series.
int HoldPort(std::uint16_t port) {
  // Bound on the any-address, so the library can bind this port on no local address. The
  // descriptor stays open until the caller closes it.
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  return fd;
}

TEST_F(DeviceInfoTest, BusyFirstPortMovesToTheNext) {
  StartDevices(1);
  int held = HoldPort(13316);
  _DS_INFO info = RecordOf(0);
  int handle = Attach(info);
  EXPECT_EQ(dsc_GetDSINFO(handle, &info), 1);
  auto requests = engine_->Log().Received(0x01);
  ASSERT_EQ(requests.size(), 1u);
  // With the first port of the series held, the request goes out from the next one.
  EXPECT_EQ(requests[0].from_port, 17412);
  close(held);
}

TEST_F(DeviceInfoTest, AllPortsHeldByAnotherProgramGiveSocketError) {
  StartDevices(1);
  int ready[2];
  int release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child holds every port of the series in another process. It signals on `ready` once all
  // are bound, then blocks on `release` so the ports stay held through the exchange.
  if (child == 0) {
    for (int k = 0; k < lvapi::kLocalPortCount; ++k) HoldPort(lvapi::LocalPort(k));
    char byte = 1;
    if (write(ready[1], &byte, 1) != 1) _exit(1);
    if (read(release[0], &byte, 1) < 0) _exit(1);
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  _DS_INFO info = RecordOf(0);
  int handle = Attach(info, 50, 2);
  // With no port free, the call fails with -3 and no datagram reaches devsim.
  EXPECT_EQ(dsc_GetDSINFO(handle, &info), -3);
  EXPECT_TRUE(engine_->Log().Snapshot().empty());
  ASSERT_EQ(write(release[1], &byte, 1), 1);
  int status = 0;
  // The child exits once released, closing its sockets; waitpid reaps it.
  waitpid(child, &status, 0);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

}  // namespace
}  // namespace lvtest
