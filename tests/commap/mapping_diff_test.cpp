/*
 * Tests DiffComMapping, which compares a committed list of servers with a working one, logs COM
 * ports that appear or disappear, and sends remove and add requests to the driver. Also tests
 * DryRunComMapping, which only says whether anything differs. The parameterised cases start from a
 * 4-port server with COM5 on port 1 and COM8 on port 2 and apply one edit each. The other tests
 * cover ordering, the smaller OS family, refusals and unusable addresses.
 */
#include "lvadmin/commap/mapping_diff.h"

#include <gtest/gtest.h>

#include "tests/commap/commap_env.h"
#include "tests/commap/commap_fakes.h"

using lv::commap::ControlResult;
using lv::commap::DiffTargets;
using lv::commap::kMsgComPortAdded;
using lv::commap::kMsgComPortDeleted;
using namespace commap_test;

namespace {

using Bytes = std::array<uint8_t, 24>;

// 10.0.0.5, 4-port model 0x80007200/0x7414.
constexpr uint32_t kAddress = 0x0A000005;

// Builds the expected 24-byte request for the one test server. The one-based port goes to byte 4,
// the COM number to byte 8, mode to byte 12 and fifo to byte 13. The other bytes are fixed for
// kAddress and the 4-port model.
Bytes Request(uint8_t port, uint8_t com, uint8_t mode = 0, uint8_t fifo = 0) {
  return {0x05, 0x00, 0x00, 0x0A, port, 0, 0, 0, com,  0,    0,    0,
          mode, fifo, 0,    0,    0x00, 0x72, 0x00, 0x80, 0x14, 0x74, 0x00, 0x00};
}

struct DiffCase {
  const char* name;
  void (*edit)(_SVRCOMINFO& working);
  std::vector<LogEntry> log;
  std::vector<SentRequest> requests;
};

// Network order, matching the reach_ip that Device stores and the log receives.
const uint32_t kReachIp = htonl(kAddress);

// Baud alone changes nothing that is logged or sent. Mode or fifo alone sends a remove and an add
// for the same port with no log entry. In ComFiveToSix, com_index 5 is COM6: the log names port
// index 0 with COM5 and COM6, while the requests carry port 1.
const DiffCase kCases[] = {
    {"BaudOnly", [](_SVRCOMINFO& w) { w.ports[0].baud_index = 13; }, {}, {}},
    {"ComFiveToSix",
     [](_SVRCOMINFO& w) { w.ports[0].com_index = 5; },
     {{kMsgComPortDeleted, kReachIp, 0, 5}, {kMsgComPortAdded, kReachIp, 0, 6}},
     {{false, Request(1, 5)}, {true, Request(1, 6)}}},
    {"ModeOnly",
     [](_SVRCOMINFO& w) { w.ports[0].mode = 1; },
     {},
     {{false, Request(1, 5, 0)}, {true, Request(1, 5, 1)}}},
    {"FifoOnly",
     [](_SVRCOMINFO& w) { w.ports[1].fifo = 1; },
     {},
     {{false, Request(2, 8, 0, 0)}, {true, Request(2, 8, 0, 1)}}},
    {"Disable",
     [](_SVRCOMINFO& w) { w.ports[1].enabled = 0; },
     {{kMsgComPortDeleted, kReachIp, 1, 8}},
     {{false, Request(2, 8)}}},
    {"Enable",
     [](_SVRCOMINFO& w) { w.ports[2] = lv::commap::DefaultMappedPort(255); },
     {{kMsgComPortAdded, kReachIp, 2, 256}},
     {{true, Request(3, 0)}}},  // COM256 travels as 0
};

// Lets gtest print a case by its name.
void PrintTo(const DiffCase& c, std::ostream* out) { *out << c.name; }

class MappingDiff : public ::testing::TestWithParam<DiffCase> {};

}  // namespace

TEST_P(MappingDiff, LogsAndRequestsAsExpected) {
  const DiffCase& c = GetParam();
  _SVRCOMINFO committed = Server(kAddress, kFourPorts, {5, 8});
  _SVRCOMINFO working = committed;
  c.edit(working);
  RecordingLog log;
  RecordingDriver driver;
  auto result = lv::commap::DiffComMapping(List({committed}), List({working}), DiffTargets{&log, &driver});
  // Every case reports a change, even BaudOnly, where nothing is logged or sent.
  EXPECT_TRUE(result.changed);
  EXPECT_TRUE(result.failures.empty());
  EXPECT_EQ(log.entries, c.log);
  ASSERT_EQ(driver.sent.size(), c.requests.size());
  for (std::size_t i = 0; i < c.requests.size(); ++i) {
    EXPECT_EQ(driver.sent[i].add, c.requests[i].add) << i;
    EXPECT_EQ(driver.sent[i].bytes, c.requests[i].bytes) << i;
  }
  EXPECT_TRUE(lv::commap::DryRunComMapping(List({committed}), List({working})));
}

INSTANTIATE_TEST_SUITE_P(Cases, MappingDiff, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MappingDiffRun, UnchangedMappingSendsNothing) {
  _SVRCOMINFO entry = Server(kAddress, kFourPorts, {5, 6});
  RecordingLog log;
  RecordingDriver driver;
  auto result = lv::commap::DiffComMapping(List({entry}), List({entry}), DiffTargets{&log, &driver});
  EXPECT_FALSE(result.changed);
  EXPECT_TRUE(log.entries.empty());
  EXPECT_TRUE(driver.sent.empty());
  EXPECT_FALSE(lv::commap::DryRunComMapping(List({entry}), List({entry})));
}

TEST(MappingDiffRun, RemovalsComeBeforeAdds) {
  _SVRCOMINFO old_server = Server(0x0A000001, kOnePort, {3});
  _SVRCOMINFO new_server = Server(0x0A000002, kOnePort, {3});
  RecordingLog log;
  RecordingDriver driver;
  lv::commap::DiffComMapping(List({old_server}), List({new_server}), DiffTargets{&log, &driver});
  // The old server's removal is sent before the new server's add. The first request byte differs
  // between the two servers, which tells them apart.
  ASSERT_EQ(driver.sent.size(), 2u);
  EXPECT_FALSE(driver.sent[0].add);
  EXPECT_EQ(driver.sent[0].bytes[0], 0x01);
  EXPECT_TRUE(driver.sent[1].add);
  EXPECT_EQ(driver.sent[1].bytes[0], 0x02);
}

TEST(MappingDiffRun, NineXLogsButSendsNothing) {
  ScopedOsClass nine_x(1);
  RecordingLog log;
  RecordingDriver driver;
  auto result = lv::commap::DiffComMapping(List({}), List({Server(kAddress, kOnePort, {4})}),
                                           DiffTargets{&log, &driver});
  EXPECT_TRUE(result.changed);
  EXPECT_EQ(log.entries, (std::vector<LogEntry>{{kMsgComPortAdded, kReachIp, 0, 4}}));
  EXPECT_TRUE(driver.sent.empty());
  EXPECT_TRUE(result.failures.empty());
}

TEST(MappingDiffRun, RefusedRequestsAreReportedAndTheDiffGoesOn) {
  RecordingLog log;
  RecordingDriver driver;
  driver.answer = ControlResult::kDriverRefused;
  // Going from {5} to {6, 7} gives three requests: remove COM5, add COM6 on port 1, and add COM7
  // on port 2. All three are sent even though the driver refuses each one. failures keeps the
  // order of the requests and a one-based port.
  auto result = lv::commap::DiffComMapping(List({Server(kAddress, kFourPorts, {5})}),
                                           List({Server(kAddress, kFourPorts, {6, 7})}), DiffTargets{&log, &driver});
  EXPECT_EQ(driver.sent.size(), 3u);
  ASSERT_EQ(result.failures.size(), 3u);
  EXPECT_FALSE(result.failures[0].add);
  EXPECT_EQ(result.failures[0].com, 5u);
  EXPECT_EQ(result.failures[2].address, kAddress);
  EXPECT_EQ(result.failures[2].port, 2u);
  EXPECT_EQ(result.failures[2].com, 7u);
  EXPECT_EQ(result.failures[2].result, ControlResult::kDriverRefused);
}

// A removal refused because a program holds the port open is not logged
// as "COM Port Deleted:": the log names the port and why it stays. An add
// whose port got no pseudo-terminal, or that the driver had no open-file
// room for, is logged as added, and what became of the port and why.
TEST(MappingDiffRun, RefusalsWithAReasonAreLoggedWithIt) {
  RecordingLog log;
  RecordingDriver driver;
  driver.answer = ControlResult::kPortInUse;
  auto removed = lv::commap::DiffComMapping(List({Server(kAddress, kFourPorts, {5})}), List({}),
                                            DiffTargets{&log, &driver});
  ASSERT_EQ(removed.failures.size(), 1u);
  EXPECT_EQ(removed.failures[0].result, ControlResult::kPortInUse);
  EXPECT_TRUE(log.entries.empty());
  EXPECT_EQ(log.texts, (std::vector<std::string>{"COM Port Not Deleted: 10.0.0.5,Port1,COM5 (in use by a program)"}));

  const std::pair<ControlResult, std::string> added_cases[] = {
      {ControlResult::kNoPseudoTerminal, "COM Port Without Pseudo-Terminal: 10.0.0.5,Port1,COM6 (the driver made"},
      {ControlResult::kNoFileRoom, "COM Port Not Made: 10.0.0.5,Port1,COM6 (the driver's open-file limit"},
  };
  for (const auto& [answer, text] : added_cases) {
    RecordingLog added_log;
    driver.answer = answer;
    // Each pass uses a fresh log but the same driver, whose answer is switched per case.
    lv::commap::DiffComMapping(List({}), List({Server(kAddress, kFourPorts, {6})}), DiffTargets{&added_log, &driver});
    EXPECT_EQ(added_log.entries, (std::vector<LogEntry>{{kMsgComPortAdded, kReachIp, 0, 6}}));
    ASSERT_EQ(added_log.texts.size(), 1u);
    // rfind from position 0 checks only that the text starts with the expected prefix.
    EXPECT_EQ(added_log.texts[0].rfind(text, 0), 0u) << added_log.texts[0];
  }
}

TEST(MappingDiffRun, UnusableServerAddressNeverReachesTheDriver) {
  // Both addresses are rejected before any request is sent, yet the add is still logged and
  // reported as a failure.
  for (uint32_t address : {0u, 0xFFFFFFFFu}) {
    RecordingLog log;
    RecordingDriver driver;
    auto result =
        lv::commap::DiffComMapping(List({}), List({Server(address, kOnePort, {4})}), DiffTargets{&log, &driver});
    EXPECT_TRUE(driver.sent.empty());
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].result, ControlResult::kRefusedAddress);
    EXPECT_EQ(log.entries.size(), 1u);
  }
}

TEST(MappingDiffRun, TypeFlagsDifferenceReplacesTheDevice) {
  _SVRCOMINFO committed = Server(kAddress, kOnePort, {4});
  _SVRCOMINFO working = committed;
  // Only the flags differ, so no COM port appears or disappears and nothing is logged. The device
  // is still removed and added again.
  working.info.flags = 1;
  RecordingLog log;
  RecordingDriver driver;
  lv::commap::DiffComMapping(List({committed}), List({working}), DiffTargets{&log, &driver});
  ASSERT_EQ(driver.sent.size(), 2u);
  EXPECT_EQ(driver.sent[1].bytes[22], 0x01);  // HWID carries type word and flags
  EXPECT_TRUE(log.entries.empty());
}
