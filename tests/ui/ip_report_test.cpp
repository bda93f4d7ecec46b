// The IP Address Report's logic with a scripted listener: the start and
// its failure, the reading of every waiting report per tick, the bound on
// the report list, the row texts, the compare handler and the port.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <thread>

#include "lvadmin/ui/presenters/ip_report.h"
#include "tests/core/log_fakes.h"
#include "tests/support/udp_port.h"

namespace lv::ui {
namespace {

using Record = std::array<std::uint8_t, core::kIpReportBytes>;

// A report of a device: id, type word, MAC and address at their offsets.
Record Report(std::uint16_t type, std::uint8_t mac_last, const char* ip, std::uint32_t id = 0x80007200) {
  Record r{};
  std::memcpy(r.data() + 40, &id, 4);
  std::memcpy(r.data() + 44, &type, 2);
  const std::uint8_t mac[6] = {0x00, 0x60, 0xe9, 0x01, 0x02, mac_last};
  std::memcpy(r.data() + 46, mac, 6);
  const std::uint32_t addr = inet_addr(ip);
  std::memcpy(r.data() + 56, &addr, 4);
  return r;
}

// Device i of many: its number in the MAC's last two bytes.
Record Numbered(int i) {
  Record r = Report(0x7219, 0, "10.0.0.5");
  r[50] = static_cast<std::uint8_t>(i >> 8);
  r[51] = static_cast<std::uint8_t>(i);
  return r;
}

class FakeListener : public IpLocationApi {
 public:
  std::int32_t Start(std::int32_t* socket, std::uint32_t local, std::int32_t port, std::string* reason) override {
    starts.push_back({local, port});
    if (refuse) {
      *reason = "Address already in use";
      *socket = -1;
      return -3;
    }
    *socket = 7;
    return 1;
  }
  // A datagram each: a report, or (nullopt) one that is no report.
  std::int32_t Poll(std::int32_t socket, std::uint8_t (&record)[core::kIpReportBytes]) override {
    ++polls;
    EXPECT_EQ(socket, 7);
    if (trouble) return -3;
    if (waiting.empty()) return -1;
    const std::optional<Record> r = waiting.front();
    waiting.pop_front();
    if (!r) return -1;
    std::memcpy(record, r->data(), r->size());
    return 1;
  }
  bool Waiting(std::int32_t) override { return trouble || !waiting.empty(); }
  std::int32_t End(std::int32_t socket) override {
    ended.push_back(socket);
    return 1;
  }
  bool refuse = false;
  bool trouble = false;
  std::vector<std::pair<std::uint32_t, std::int32_t>> starts;
  std::deque<std::optional<Record>> waiting;
  int polls = 0;
  std::vector<std::int32_t> ended;
};

class IpReportTest : public ::testing::Test {
 protected:
  IpReportTest() { log.SetEnabled(true); }
  core::MessageTexts texts{"/nonexistent"};
  core::TDsMessage log{texts, core::FixedTime};
  core::IpReportList reports;
  FakeListener listener;
  IpReportController controller{reports, listener, log};
};

TEST_F(IpReportTest, GoListensOnEveryAddressAtThePortAndStopEndsIt) {
  EXPECT_FALSE(controller.Running());
  EXPECT_TRUE(controller.Tick().empty());  // stopped: nothing polled
  EXPECT_EQ(listener.polls, 0);
  const auto result = controller.Go(4002);
  EXPECT_TRUE(result.started);
  EXPECT_TRUE(controller.Running());
  EXPECT_EQ(listener.starts, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{0u, 4002}}));
  controller.Stop();
  EXPECT_FALSE(controller.Running());
  EXPECT_EQ(listener.ended, (std::vector<std::int32_t>{7}));
  controller.Stop();  // nothing more to end
  EXPECT_EQ(listener.ended.size(), 1u);
}

TEST_F(IpReportTest, AFailedStartSaysThePortAndWhyAndStaysStopped) {
  listener.refuse = true;
  const auto result = controller.Go(4002);
  EXPECT_FALSE(result.started);
  EXPECT_EQ(result.error, "The IP Address Report cannot listen on UDP port 4002: Address already in use.");
  EXPECT_FALSE(controller.Running());
  EXPECT_TRUE(controller.Tick().empty());
  EXPECT_EQ(listener.polls, 0);
}

TEST_F(IpReportTest, ATickReadsEveryWaitingReportAndOneDeviceKeepsOneEntry) {
  controller.Go(4002);
  for (int i = 0; i < 3; ++i) listener.waiting.push_back(Report(0x7219, 1, "10.0.0.5"));
  listener.waiting.push_back(Report(0x7229, 1, "10.0.0.6"));  // same MAC, another type word
  const auto updates = controller.Tick();
  ASSERT_EQ(updates.size(), 2u);  // each entry once
  EXPECT_EQ(updates[0].pos, 0);
  EXPECT_TRUE(updates[0].made_new);
  EXPECT_EQ(updates[1].pos, 1);
  EXPECT_TRUE(updates[1].made_new);
  ASSERT_EQ(reports.Count(), 2u);
  EXPECT_EQ(reports.IpReportAt(0)->repeat_count, 2);  // Count 3
  // A changed address keeps the entry.
  listener.waiting.push_back(Report(0x7219, 1, "10.0.0.9"));
  controller.Tick();
  EXPECT_EQ(reports.Count(), 2u);
  const auto cells = IpReportCells(*reports.IpReportAt(0), 0, PlainTimeOfDayText);
  EXPECT_EQ(cells[3], "10.0.0.9");
  EXPECT_EQ(cells[4], "4");
}

TEST_F(IpReportTest, ATickReadsAtMost256Reports) {
  controller.Go(4002);
  for (int i = 0; i < 300; ++i) listener.waiting.push_back(Numbered(i));
  EXPECT_EQ(controller.Tick().size(), 256u);
  EXPECT_EQ(listener.waiting.size(), 44u);
  EXPECT_EQ(controller.Tick().size(), 44u);
}

// Junk on the report port: datagrams without the report's mark, empty,
// or too long. A tick reads past them, so no report waits behind them.
TEST_F(IpReportTest, AJunkBurstAmongReportsHidesNoReport) {
  controller.Go(4002);
  auto device = Numbered;
  for (int i = 0; i < 400; ++i) listener.waiting.push_back(std::nullopt);
  for (int i = 0; i < 200; ++i) listener.waiting.push_back(device(i));
  EXPECT_EQ(controller.Tick().size(), 200u);
  ASSERT_EQ(reports.Count(), 200u);
  EXPECT_TRUE(listener.waiting.empty());
  // Three junk datagrams before each report: every report still comes in
  // the tick it arrived for.
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 200; ++i) {
      for (int j = 0; j < 3; ++j) listener.waiting.push_back(std::nullopt);
      listener.waiting.push_back(device(i));
    }
    EXPECT_EQ(controller.Tick().size(), 200u);
    EXPECT_TRUE(listener.waiting.empty());
    EXPECT_EQ(reports.IpReportAt(199)->repeat_count, round + 1);
  }
  EXPECT_EQ(reports.Count(), 200u);
}

// The bound holds for junk too: a tick reads at most 1024 datagrams, and
// the rest wait for the next tick.
TEST_F(IpReportTest, ATickReadsAtMost1024DatagramsOfAnyKind) {
  controller.Go(4002);
  for (int i = 0; i < 1500; ++i) listener.waiting.push_back(std::nullopt);
  listener.waiting.push_back(Report(0x7219, 1, "10.0.0.5"));
  EXPECT_TRUE(controller.Tick().empty());
  EXPECT_EQ(listener.polls, 1024);
  EXPECT_EQ(controller.Tick().size(), 1u);
  EXPECT_TRUE(listener.waiting.empty());
}

TEST_F(IpReportTest, SocketTroubleEndsTheTickAndTheNextOneReadsOn) {
  controller.Go(4002);
  listener.waiting.push_back(Report(0x7219, 1, "10.0.0.5"));
  listener.trouble = true;
  EXPECT_TRUE(controller.Tick().empty());
  EXPECT_EQ(listener.polls, 1);
  listener.trouble = false;
  EXPECT_EQ(controller.Tick().size(), 1u);
}

// Reads between ticks (the socket was readable) put the reports in the
// list at once; the next tick shows each changed entry once, a new one as
// new even when it reported again since.
TEST_F(IpReportTest, ReadsBetweenTicksAreShownByTheNextTickEachEntryOnce) {
  controller.Go(4002);
  listener.waiting = {Numbered(1), Numbered(2)};
  controller.Read();
  EXPECT_EQ(reports.Count(), 2u);
  listener.waiting = {Numbered(1), Numbered(3)};
  controller.Read();
  listener.waiting = {Numbered(2)};
  const auto updates = controller.Tick();
  ASSERT_EQ(updates.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(updates[static_cast<std::size_t>(i)].pos, i);
    EXPECT_TRUE(updates[static_cast<std::size_t>(i)].made_new) << i;
  }
  EXPECT_EQ(reports.IpReportAt(0)->repeat_count, 1);
  EXPECT_EQ(reports.IpReportAt(1)->repeat_count, 1);
  listener.waiting = {Numbered(3)};
  controller.Read();
  controller.Stop();
  const auto after_stop = controller.TakeUpdates();  // read, not yet shown
  ASSERT_EQ(after_stop.size(), 1u);
  EXPECT_EQ(after_stop[0].pos, 2);
  EXPECT_FALSE(after_stop[0].made_new);
  EXPECT_TRUE(controller.TakeUpdates().empty());
}

// A list full of made-up devices: a device that reports now takes the
// place of the entry silent the longest, and the list stays at its bound.
TEST_F(IpReportTest, AFullListGivesANewDeviceThePlaceOfTheOneSilentTheLongest) {
  constexpr int kFull = static_cast<int>(core::kMaxIpReports);
  struct Case {
    const char* name;
    std::vector<int> after_fill;  // devices reporting once the list is full
    int pos;                      // where the last of them is listed
  };
  const Case cases[] = {
      {"a new device", {kFull}, 0},
      {"the oldest entry refreshed first", {0, kFull}, 1},
      {"entries refreshed out of order", {2, 0, 1, kFull}, 3},
      {"two new devices", {kFull, kFull + 1}, 1},
      {"the device put out reports again", {kFull, 0}, 1},
      {"a new device refreshed, then more", {kFull, 1, kFull, kFull + 1, kFull + 2}, 3},
  };
  controller.Go(4002);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controller.Clear();
    log.Clear();
    for (int i = 0; i < kFull; ++i) listener.waiting.push_back(Numbered(i));
    while (!listener.waiting.empty()) controller.Tick();
    ASSERT_EQ(reports.Count(), core::kMaxIpReports);
    for (int device : c.after_fill) listener.waiting.push_back(Numbered(device));
    const auto updates = controller.Tick();
    EXPECT_EQ(reports.Count(), core::kMaxIpReports);
    const Record last = Numbered(c.after_fill.back());
    const core::_IPLINFO* entry = reports.IpReportAt(static_cast<std::size_t>(c.pos));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(std::equal(last.begin() + 40, last.begin() + 52, entry->report.begin() + 40));
    // The view rewrites the row at that place.
    EXPECT_TRUE(std::any_of(updates.begin(), updates.end(),
                            [&](const IpReportUpdate& u) { return u.pos == c.pos; }));
  }
  log.ShowNewEntries();
  ASSERT_EQ(log.Rows().size(), 1u);  // once per fill
  EXPECT_EQ(log.Rows()[0].text,
            "IP Address Report: 4096 devices are listed; each further device takes the place of the one silent the "
            "longest.");
}

// The library's listener on loopback, with junk of every kind sent to it
// before each report: no mark, another mark, empty, and longer than a
// report may be.
TEST_F(IpReportTest, OnTheLibrarysSocketJunkHidesNoReport) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = inet_addr("127.0.0.1");
  to.sin_port = htons(lvtest::FreeUdpPort());
  ASSERT_NE(to.sin_port, 0);
  LibraryIpLocation library;
  IpReportController real{reports, library, log};
  ASSERT_TRUE(real.Go(ntohs(to.sin_port)).started);
  const int sender = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  auto send = [&](const std::string& datagram) {
    EXPECT_EQ(sendto(sender, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(datagram.size()));
  };
  constexpr int kDevices = 20;
  for (int i = 0; i < kDevices; ++i) {
    send("junk");
    send("");
    send(std::string("TEST\x05\x04\x7f\x00\x00\x01", 10));
    send("TESK" + std::string(200, '\x07'));
    // MAC 00:60:E9:00:00:i and address 127.0.0.1.
    send(std::string("TESK\x03\x06\x00\x60\xe9\x00\x00", 11) + static_cast<char>(i) +
         std::string("\x05\x04\x7f\x00\x00\x01", 6));
  }
  close(sender);
  // Loopback delivers at once; ticks every 5 ms allow for a late delivery.
  // Reading one datagram a tick would take 100 ticks.
  int ticks = 0;
  while (reports.Count() < kDevices && ticks < 400) {
    if (ticks++ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    real.Tick();
  }
  EXPECT_EQ(reports.Count(), static_cast<std::size_t>(kDevices));
  EXPECT_LT(ticks, 40);
  real.Stop();
}

TEST_F(IpReportTest, RowTexts) {
  core::_IPLINFO entry;
  const Record r = Report(0x7219, 0x0a, "10.0.0.5");
  std::copy(r.begin(), r.end(), entry.report.begin());
  entry.repeat_count = 2;
  entry.previous_time = 0.5;
  entry.last_time = (13 * 3600 + 4 * 60 + 5) / 86400.0;
  const auto cells = IpReportCells(entry, 4, PlainTimeOfDayText);
  EXPECT_EQ(cells, (std::array<std::string, 7>{"5", "LV-7210S", "00:60:E9:01:02:0A", "10.0.0.5", "3", "12:00:00",
                                                "13:04:05"}));
  const Record unknown = Report(0x1234, 1, "255.255.255.255", 0xabcd);
  std::copy(unknown.begin(), unknown.end(), entry.report.begin());
  const auto other = IpReportCells(entry, 0, PlainTimeOfDayText);
  EXPECT_EQ(other[1], "abcd,1234");
  EXPECT_EQ(other[3], "");
}

// Equal keys never compare equal except an entry with itself: a strict
// order for the stable sort, by position among ties.
TEST_F(IpReportTest, CompareTable) {
  auto entry = [](const char* ip, int count, double previous, double last, std::uint8_t mac) {
    core::_IPLINFO e;
    const Record r = Report(0x7219, mac, ip);
    std::copy(r.begin(), r.end(), e.report.begin());
    e.repeat_count = count;
    e.previous_time = previous;
    e.last_time = last;
    return e;
  };
  const core::_IPLINFO a = entry("10.0.0.9", 1, 0.2, 0.5, 1);
  const core::_IPLINFO b = entry("10.0.0.10", 1, 0.2, 0.4, 2);
  struct Case {
    int column;
    std::size_t pos_a, pos_b;
    int expected;
  };
  const Case cases[] = {
      {0, 0, 1, -1}, {0, 1, 0, 1},  {0, 3, 3, 0},
      {3, 0, 1, -1},  // 10.0.0.9 before 10.0.0.10 (numbers, not texts)
      {4, 0, 1, -1},  // equal counts: by position
      {4, 1, 0, 1},  {5, 0, 1, -1}, {6, 0, 1, 1}, {2, 0, 1, -1}, {1, 1, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareIpReports(a, c.pos_a, b, c.pos_b, c.column), c.expected) << "column " << c.column;
  }
  // Equal addresses.
  EXPECT_EQ(CompareIpReports(a, 0, a, 1, 3), -1);
  EXPECT_EQ(CompareIpReports(a, 1, a, 0, 3), 1);
  EXPECT_EQ(CompareIpReports(a, 2, a, 2, 3), 0);
}

TEST_F(IpReportTest, ThePortIsOneTo65535InDigitsOnly) {
  const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
      {"4002", 4002}, {"1", 1},           {"65535", 65535},   {"00080", 80},      {"70000", std::nullopt},
      {"65536", std::nullopt}, {"0", std::nullopt}, {"x", std::nullopt}, {"", std::nullopt}, {"-1", std::nullopt},
      {"40 2", std::nullopt},  {"4002x", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseReportPort(text), expected) << text;
}

}  // namespace
}  // namespace lv::ui
