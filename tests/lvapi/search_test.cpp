// The search against devsim over loopback.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "tests/lvapi/lvapi_fixture.h"

namespace lvtest {
namespace {

using devsim::LoggedDatagram;

// Search requests carry key 0x01.
std::vector<LoggedDatagram> SearchRequests(devsim::Engine& engine) {
  return engine.Log().Received(0x01);
}

// Counts datagrams devsim sent, i.e. replies from devices.
std::size_t SentCount(devsim::Engine& engine) {
  std::size_t sent = 0;
  for (const auto& entry : engine.Log().Snapshot()) {
    sent += entry.direction == LoggedDatagram::Direction::kSent ? 1 : 0;
  }
  return sent;
}

// The list entry a search datagram carries for a record.
std::vector<std::uint8_t> ListEntry(const _DS_INFO& info) {
  // Twelve bytes per record: dev_id (4), dev_type (2) and the 6-byte MAC, copied raw in memory
  // order.
  std::vector<std::uint8_t> entry(12);
  std::memcpy(entry.data(), &info.dev_id, 4);
  std::memcpy(entry.data() + 4, &info.dev_type, 2);
  std::memcpy(entry.data() + 6, info.mac, 6);
  return entry;
}

class SearchTest : public LvapiTest {};

class SearchFindsAll : public SearchTest, public ::testing::WithParamInterface<int> {};

TEST_P(SearchFindsAll, EachDeviceExactlyOnceWithItsAddresses) {
  // Run with 1, 5 and 512 devices on loopback.
  const int count = GetParam();
  devsim::Engine& engine = StartDevices(count);
  // The second argument is the number of rounds: with 3, NoAnswerSendsOneDatagramPerRound sees
  // three requests.
  dsc_SetSearchOpt(100, 2);
  ASSERT_EQ(dsc_EnumSearch(0, SearchLog::Callback), 1);
  const auto& found = SearchLog::Get().devices;
  ASSERT_EQ(found.size(), static_cast<std::size_t>(count));
  std::set<std::uint32_t> addresses;
  for (const _DS_INFO& info : found) {
    addresses.insert(info.reach_ip);
    // Found by broadcast over loopback, each device's reply address is its reported IP, with flags
    // 0.
    EXPECT_EQ(info.dev_ip, info.reach_ip);
    EXPECT_EQ(info.local_ip, Ip("127.0.0.1"));
    EXPECT_EQ(info.flags, 0);
    // Identity bytes as they travel: 00 72 00 80, then the type word.
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&info);
    EXPECT_EQ(raw[0], 0x00);
    EXPECT_EQ(raw[1], 0x72);
    EXPECT_EQ(raw[2], 0x00);
    EXPECT_EQ(raw[3], 0x80);
    EXPECT_EQ(raw[5], 0x72);
    EXPECT_EQ(raw[20], 0x02);
  }
  EXPECT_EQ(addresses.size(), static_cast<std::size_t>(count));
  // nulls_after holds one entry per end-of-round null callback. Here, 512 devices end the search
  // with no null callback at all.
  if (count == 512) {
    // The cap ends the search inside its first round.
    EXPECT_EQ(SearchRequests(engine).size(), 1u);
    EXPECT_TRUE(SearchLog::Get().nulls_after.empty());
  } else {
    // Two rounds produce two end-of-round null callbacks.
    EXPECT_EQ(SearchLog::Get().nulls_after.size(), 2u);
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, SearchFindsAll, ::testing::Values(1, 5, 512));

TEST_F(SearchTest, NoAnswerSendsOneDatagramPerRound) {
  devsim::Engine& engine = StartDevices(0);
  dsc_SetSearchOpt(150, 3);
  EXPECT_EQ(dsc_EnumSearch(0xffffffffu, SearchLog::Callback), 1);
  auto requests = SearchRequests(engine);
  ASSERT_EQ(requests.size(), 3u);
  // Key 0x01, a zero byte, then total length 8 in bytes 2 and 3 (high byte first), then four zero
  // bytes. No device list is appended because nothing was found.
  const std::vector<std::uint8_t> expected = {0x01, 0x00, 0x00, 0x08, 0, 0, 0, 0};
  for (const auto& request : requests) {
    EXPECT_EQ(request.bytes, expected);
    // Each request is sent from port 13316 to the broadcast address.
    EXPECT_EQ(request.from_port, 13316);
    EXPECT_EQ(request.to_addr, Ip("255.255.255.255"));
  }
  EXPECT_EQ(SearchLog::Get().nulls_after, (std::vector<int>{0, 0, 0}));
}

TEST_F(SearchTest, UnicastWithoutAnswerTimesOut) {
  devsim::Engine& engine = StartDevices(1);
  dsc_SetSearchOpt(150, 3);
  // The only device does not own this address. After all 3 rounds go unanswered, the call returns
  // -2.
  EXPECT_EQ(dsc_EnumSearch(Ip("127.0.9.9"), SearchLog::Callback), -2);
  auto requests = SearchRequests(engine);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].to_addr, Ip("127.0.9.9"));
  EXPECT_TRUE(SearchLog::Get().devices.empty());
}

TEST_F(SearchTest, FirstAnswerInRoundThreeGivesSevenRounds) {
  devsim::Engine& engine = StartDevices(1);
  // The device ignores the first two requests and first answers in round 3.
  engine.DeviceFaults().Set(0, devsim::FaultPlan{.drop_next = 2});
  dsc_SetSearchOpt(150, 5);
  EXPECT_EQ(dsc_EnumSearch(0, SearchLog::Callback), 1);
  EXPECT_EQ(SearchLog::Get().devices.size(), 1u);
  // With 5 rounds set, the first answer in round 3 leads to 7 requests: five rounds counted from
  // round 3. Each later null reports one device.
  EXPECT_EQ(SearchLog::Get().nulls_after, (std::vector<int>{0, 0, 1, 1, 1, 1, 1}));
  EXPECT_EQ(SearchRequests(engine).size(), 7u);
}

TEST_F(SearchTest, FoundDevicesAreListedAndStaySilent) {
  devsim::Engine& engine = StartDevices(3);
  dsc_SetSearchOpt(150, 2);
  ASSERT_EQ(dsc_EnumSearch(0, SearchLog::Callback), 1);
  const auto& found = SearchLog::Get().devices;
  ASSERT_EQ(found.size(), 3u);
  auto requests = SearchRequests(engine);
  ASSERT_EQ(requests.size(), 2u);
  // The second request lists the three found devices: length 8 + 3*12 = 44.
  std::vector<std::uint8_t> expected = {0x01, 0x00, 0x00, 8 + 36, 0, 0, 0, 0};
  for (const _DS_INFO& info : found) {
    auto entry = ListEntry(info);
    expected.insert(expected.end(), entry.begin(), entry.end());
  }
  EXPECT_EQ(requests[1].bytes, expected);
  EXPECT_EQ(SentCount(engine), 3u);  // nobody answered the second round
}

TEST_F(SearchTest, The257thDeviceIsReportedButNotListed) {
  // More devices than the 256-entry list can hold.
  devsim::Engine& engine = StartDevices(300);
  dsc_SetSearchOpt(100, 2);
  ASSERT_EQ(dsc_EnumSearch(0, SearchLog::Callback), 1);
  const auto& found = SearchLog::Get().devices;
  ASSERT_EQ(found.size(), 300u);
  auto requests = SearchRequests(engine);
  ASSERT_EQ(requests.size(), 2u);
  const auto& second = requests[1].bytes;
  // 8 + 256*12 = 3080 = 0x0C08, which is the value read from bytes 2 and 3.
  ASSERT_EQ(second.size(), 3080u);
  EXPECT_EQ(second[2], 0x0c);
  EXPECT_EQ(second[3], 0x08);
  for (std::size_t i = 0; i < 256; ++i) {
    auto entry = ListEntry(found[i]);
    ASSERT_TRUE(std::equal(entry.begin(), entry.end(), second.begin() + 8 + 12 * i)) << i;
  }
  // The 44 unlisted devices answered again and were not reported again.
  EXPECT_EQ(SentCount(engine), 300u + 44u);
}

TEST_F(SearchTest, UnicastStopsAtTheFirstReply) {
  devsim::Engine& engine = StartDevices(5);
  dsc_SetSearchOpt(150, 5);
  EXPECT_EQ(dsc_EnumSearch(Ip("127.0.1.3"), SearchLog::Callback), 1);
  const auto& found = SearchLog::Get().devices;
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].reach_ip, Ip("127.0.1.3"));
  EXPECT_EQ(found[0].flags & DSC_FLAG_UNICAST, DSC_FLAG_UNICAST);
  EXPECT_EQ(SearchRequests(engine).size(), 1u);
  EXPECT_TRUE(SearchLog::Get().nulls_after.empty());
}

TEST_F(SearchTest, CallbackCancelsOnADevice) {
  StartDevices(3);
  // The callback cancels on the second device. Two are reported, the call returns -4 and no null
  // callback runs.
  SearchLog::Get().cancel_at_device = 1;
  dsc_SetSearchOpt(150, 3);
  EXPECT_EQ(dsc_EnumSearch(0, SearchLog::Callback), -4);
  EXPECT_EQ(SearchLog::Get().devices.size(), 2u);
  EXPECT_TRUE(SearchLog::Get().nulls_after.empty());
}

TEST_F(SearchTest, CallbackCancelsAtTheEndOfARound) {
  devsim::Engine& engine = StartDevices(2);
  // Cancels at the first end-of-round callback, by which point both devices are found, so the
  // second round's request is never sent.
  SearchLog::Get().cancel_at_null = 0;
  dsc_SetSearchOpt(150, 3);
  EXPECT_EQ(dsc_EnumSearch(0, SearchLog::Callback), -4);
  EXPECT_EQ(SearchLog::Get().nulls_after, (std::vector<int>{2}));
  EXPECT_EQ(SearchRequests(engine).size(), 1u);
}

TEST_F(SearchTest, NullCallbackSendsNothing) {
  devsim::Engine& engine = StartDevices(1);
  // A null callback returns -5 before any socket traffic, leaving the log empty.
  EXPECT_EQ(dsc_EnumSearch(0, nullptr), -5);
  EXPECT_TRUE(engine.Log().Snapshot().empty());
}

TEST_F(SearchTest, EachReplyRestartsTheWindow) {
  devsim::Engine& engine = StartDevices(3);
  // Replies come at 0, 60 and 120 ms against a 100 ms wait. The third is caught only because each
  // reply restarts the wait, so all 3 devices land in the single round.
  engine.DeviceFaults().Set(1, devsim::FaultPlan{.delay_ms = 60});
  engine.DeviceFaults().Set(2, devsim::FaultPlan{.delay_ms = 120});
  dsc_SetSearchOpt(100, 1);
  EXPECT_EQ(dsc_EnumSearch(0, SearchLog::Callback), 1);
  EXPECT_EQ(SearchLog::Get().nulls_after, (std::vector<int>{3}));
}

struct BadReply {
  const char* name;
  devsim::FaultPlan plan;
};

void PrintTo(const BadReply& c, std::ostream* out) { *out << c.name; }

class SearchIgnores : public SearchTest, public ::testing::WithParamInterface<BadReply> {};

TEST_P(SearchIgnores, UnacceptableReplies) {
  devsim::Engine& engine = StartDevices(1);
  // Each plan corrupts the reply: a wrong status, a wrong key, or truncation to 8, 20 or 3 bytes.
  engine.DeviceFaults().Set(0, GetParam().plan);
  dsc_SetSearchOpt(150, 2);
  EXPECT_EQ(dsc_EnumSearch(0, SearchLog::Callback), 1);
  EXPECT_TRUE(SearchLog::Get().devices.empty());
  // The search still returns 1, but no device is reported from these replies.
  EXPECT_EQ(SentCount(engine), 2u);  // it did answer, twice
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SearchIgnores,
    ::testing::Values(BadReply{"status", devsim::FaultPlan{.wrong_status = 1}},
                      BadReply{"key", devsim::FaultPlan{.wrong_key = true}},
                      BadReply{"header_only", devsim::FaultPlan{.short_length = 8}},
                      BadReply{"no_address", devsim::FaultPlan{.short_length = 20}},
                      BadReply{"three_bytes", devsim::FaultPlan{.short_length = 3}}),
    [](const auto& info) { return std::string(info.param.name); });

class SearchTwoAddresses : public SearchTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp so the library sees two local addresses. TearDown restores the
    // single loopback address for the tests that follow.
    setenv("LV_LOCAL_ADDRS", "127.0.0.1,127.0.0.2", 1);
    SearchTest::SetUp();
  }
  void TearDown() override {
    SearchTest::TearDown();
    setenv("LV_LOCAL_ADDRS", "127.0.0.1", 1);
  }
};

TEST_F(SearchTwoAddresses, OneSocketPerLocalAddress) {
  devsim::Engine& engine = StartDevices(2);
  dsc_SetSearchOpt(150, 1);
  EXPECT_EQ(dsc_EnumSearch(0, SearchLog::Callback), 1);
  EXPECT_EQ(SearchLog::Get().devices.size(), 2u);
  std::set<std::uint32_t> sources;
  for (const auto& request : SearchRequests(engine)) sources.insert(request.from_addr);
  // Requests leave from both local addresses, and each device is reported with one of them as
  // local_ip.
  EXPECT_EQ(sources, (std::set<std::uint32_t>{Ip("127.0.0.1"), Ip("127.0.0.2")}));
  for (const _DS_INFO& info : SearchLog::Get().devices) {
    EXPECT_TRUE(info.local_ip == Ip("127.0.0.1") || info.local_ip == Ip("127.0.0.2"));
  }
}

}  // namespace
}  // namespace lvtest
