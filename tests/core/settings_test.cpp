// Program settings and saved monitor targets against registry fixtures:
// hive files in the registry-export text format as inputs, and the files
// the store writes compared byte for byte with the expected ones.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "lvadmin/core/settings/monitor_targets.h"
#include "lvadmin/core/settings/settings_store.h"
#include "lvadmin/core/texts/message_texts.h"
#include "platform/os/store_paths.h"
#include "tests/core/recording_jobs.h"
#include "tests/support/temp_store.h"

namespace lv::core {
namespace {

const std::string kKey = "SoftWare\\TESK\\Lorvane Administrator";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Fixtures are kept with LF line ends; the store writes CR LF.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string Fixture(const std::string& name) {
  return WithCrLf(ReadFile(std::string(LV_CORE_FIXTURES) + "/settings/" + name));
}

class SettingsTest : public ::testing::Test {
 protected:
  std::string HivePath() const { return store_.root() + "/registry/HKEY_CURRENT_USER.reg"; }
  void WriteHive(const std::string& text) {
    std::filesystem::create_directories(store_.root() + "/registry");
    std::ofstream(HivePath(), std::ios::binary) << text;
  }
  std::string Hive() const { return ReadFile(HivePath()); }
  void Load() { LoadSettings(settings_, list_, kKey); }
  void Save() { ASSERT_TRUE(SaveSettings(settings_, list_, kKey).ok); }

  lvtest::ScopedStore store_;
  RecordingJobs jobs_;
  TDsList list_{&jobs_};
  ProgramSettings settings_;
};

using Items = std::vector<std::int32_t>;

TEST_F(SettingsTest, FirstStartCreatesTheKeyAndGivesTheDefaults) {
  LoadSettings(settings_, list_, ProcessTexts().GetProgramText(401));
  EXPECT_EQ(Hive(), Fixture("first_start_loaded.reg"));
  EXPECT_EQ(settings_.IpReportPort, 4002);
  EXPECT_EQ(settings_.IpReportPeriod, 500);
  EXPECT_EQ(settings_.SvrMonItems, (Items{0, 2, 1, 3}));
  EXPECT_EQ(settings_.PortMonItems, (Items{0, 2, 1, 3, 4, 5}));
  EXPECT_EQ(settings_.SvrMonDefaultItems, (Items{0, 2, 1, 3}));
  EXPECT_EQ(settings_.PortMonDefaultItems, (Items{0, 2, 1, 3, 4, 5}));
  EXPECT_EQ(settings_.SvrMonPeriod, 3);
  EXPECT_EQ(settings_.PortMonPeriod, 3);
  EXPECT_TRUE(settings_.SvrMonAliveLog);
  EXPECT_TRUE(settings_.PortMonAliveLog);
  EXPECT_FALSE(settings_.MonEventWindow || settings_.MonMusic || settings_.SaveMonList ||
               settings_.SavePortMonList);
  EXPECT_EQ(settings_.MonMusicFile, "");
  EXPECT_EQ(list_.Records().Size(), 0u);
  Save();
  EXPECT_EQ(Hive(), Fixture("first_start_saved.reg"));
}

TEST_F(SettingsTest, OutOfRangeValuesAreReplacedOrDroppedAndStaleItemsStay) {
  WriteHive(Fixture("out_of_range.reg"));
  Load();
  EXPECT_EQ(settings_.IpReportPort, 4002);  // 70000
  EXPECT_EQ(settings_.IpReportPeriod, 500);
  EXPECT_EQ(settings_.SvrMonItems, (Items{4, 0}));
  EXPECT_EQ(settings_.PortMonItems, Items{});  // every item out of range: no default
  EXPECT_TRUE(settings_.MonEventWindow);       // stored as 7
  EXPECT_TRUE(settings_.MonMusic);             // REG_SZ "1"
  EXPECT_FALSE(settings_.SaveMonList);         // a binary value is not an integer
  EXPECT_EQ(settings_.SvrMonPeriod, 500);      // REG_SZ "500", kept unchecked
  EXPECT_EQ(settings_.PortMonPeriod, 0);
  EXPECT_EQ(settings_.MonMusicFile, "");  // a DWORD is not a string
  Save();
  EXPECT_EQ(Hive(), Fixture("out_of_range_saved.reg"));

  // The saved empty port list reads back as the defaults.
  ProgramSettings again;
  LoadSettings(again, list_, kKey);
  EXPECT_EQ(again.PortMonItems, (Items{0, 2, 1, 3, 4, 5}));
  EXPECT_EQ(again.SvrMonItems, (Items{4, 0}));
}

TEST_F(SettingsTest, StringValuesHoldingNumbersAndNamesInAnyCase) {
  WriteHive(Fixture("typed_values.reg"));
  Load();
  EXPECT_EQ(settings_.IpReportPort, 4800);  // "PORT" in "ip address report"
  EXPECT_EQ(settings_.PortMonPeriod, 3);    // "x"
  EXPECT_EQ(settings_.SvrMonPeriod, -20);
  EXPECT_FALSE(settings_.SavePortMonList);  // "-0"
  EXPECT_FALSE(settings_.MonMusic);         // "12abc"
  EXPECT_EQ(settings_.MonMusicFile, "C:\\alarm.wav");
}

TEST_F(SettingsTest, ReportPortRange) {
  const struct {
    const char* stored;
    std::int32_t loaded;
  } cases[] = {{"00000000", 4002}, {"00011170", 4002}, {"ffffffff", 4002},
               {"00000001", 1},    {"0000ffff", 65535}, {"00010000", 4002}};
  for (const auto& c : cases) {
    WriteHive(WithCrLf("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\" + kKey +
                       "\\IP Address Report]\n\"Port\"=dword:" + c.stored + "\n"));
    ProgramSettings loaded;
    LoadSettings(loaded, list_, kKey);
    EXPECT_EQ(loaded.IpReportPort, c.loaded) << c.stored;
  }
}

TEST_F(SettingsTest, MonitorTimersFallBackToThreeSecondsOutsideOneDay) {
  using std::chrono::milliseconds;
  EXPECT_EQ(MonitorTimerInterval(1), milliseconds(1000));
  EXPECT_EQ(MonitorTimerInterval(500), milliseconds(500000));
  EXPECT_EQ(MonitorTimerInterval(86400), milliseconds(86400000));
  for (std::int32_t bad : {0, -1, 86401, 2147484, INT_MAX, INT_MIN}) {
    EXPECT_EQ(MonitorTimerInterval(bad), milliseconds(3000)) << bad;
  }
}

TEST_F(SettingsTest, HugeCountsReadAtMostTheCap) {
  WriteHive(Fixture("huge_count.reg"));
  auto start = std::chrono::steady_clock::now();
  Load();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(settings_.SvrMonItems, Items{});  // Item2000 lies beyond the 1024 read
  EXPECT_EQ(settings_.PortMonItems, Items{});
  EXPECT_EQ(list_.MonitorList().size(), 0u);
}

TEST_F(SettingsTest, UnparsableStoreGivesDefaults) {
  WriteHive("not a registry file\r\n[broken\r\n");
  Load();
  EXPECT_EQ(settings_.IpReportPort, 4002);
  EXPECT_EQ(settings_.SvrMonItems, (Items{0, 2, 1, 3}));
  EXPECT_TRUE(std::filesystem::exists(HivePath() + ".bad"));
}

TEST_F(SettingsTest, FailedSaveSaysWhy) {
  Load();
  // Tests run as root, so a read-only folder would still be writable: put
  // the store under a regular file instead.
  std::string blocker = store_.root() + "/blocker";
  std::ofstream(blocker) << "x";
  setenv("LV_ROOT", (blocker + "/root").c_str(), 1);
  SettingsSaveResult result = SaveSettings(settings_, list_, kKey);
  setenv("LV_ROOT", store_.root().c_str(), 1);
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.reason.empty());
}

// --- Saved monitor targets -------------------------------------------------

TEST_F(SettingsTest, StoredIpIsTheNetworkBytesReadLittleEndian) {
  EXPECT_EQ(StoredIpFromAddress(inet_addr("192.168.1.10")), 0x0A01A8C0u);
  EXPECT_EQ(AddressFromStoredIp(0x0A01A8C0u), inet_addr("192.168.1.10"));
}

TEST_F(SettingsTest, TargetsAreRestoredAsRecordsWithTheirPortMarks) {
  WriteHive(Fixture("targets.reg"));
  Load();
  ASSERT_TRUE(settings_.SaveMonList && settings_.SavePortMonList);
  // Server targets 1 and 2; 3 has no address and 4 is missing.
  ASSERT_EQ(list_.MonitorList().size(), 2u);
  _DS_INFO first = list_.Records().InfoAt(list_.MonitorList()[0]);
  EXPECT_EQ(first.dev_id, 0x80007200u);
  EXPECT_EQ(first.dev_type, 0x7219);  // hwid 0x17219 masked to 16 bits
  EXPECT_EQ(first.reach_ip, inet_addr("127.0.1.10"));
  EXPECT_EQ(list_.Records().InfoAt(list_.MonitorList()[1]).reach_ip, inet_addr("127.0.1.11"));

  // Port targets: the second with the same address is skipped, and the
  // same device in both lists is one record.
  ASSERT_EQ(list_.PortMonitorList().size(), 3u);
  EXPECT_EQ(list_.PortMonitorList()[0], list_.MonitorList()[0]);
  EXPECT_EQ(list_.Records().InfoAt(list_.PortMonitorList()[1]).reach_ip, inet_addr("127.0.1.13"));
  EXPECT_EQ(list_.Records().Size(), 4u);  // .10, .11, .13 and the unknown model at .14
  // One row per serial port: port 00 unchecked; no stored byte: checked;
  // the unknown model has no ports.
  ASSERT_EQ(list_.PortMonitorRows().size(), 2u);
  EXPECT_EQ(list_.PortMonitorRows()[0]->pos, list_.PortMonitorList()[0]);
  EXPECT_EQ(list_.PortMonitorRows()[0]->checked, 0);
  EXPECT_EQ(list_.PortMonitorRows()[1]->pos, list_.PortMonitorList()[1]);
  EXPECT_EQ(list_.PortMonitorRows()[1]->checked, 1);
  // Each new record got its worker and its attach.
  EXPECT_EQ(jobs_.workers, 4);

  Save();
  EXPECT_EQ(Hive(), Fixture("targets_saved.reg"));
}

TEST_F(SettingsTest, CheckMarksAndRemovedEntriesAreSaved) {
  settings_.SavePortMonList = true;
  settings_.SaveMonList = true;
  _DS_INFO info{};
  info.dev_id = 0x80007200;
  info.dev_type = 0x7219;
  info.reach_ip = inet_addr("127.0.1.20");
  list_.AddMonitoredDevice(info);
  list_.AddPortMonitoredDevice(info);
  info.reach_ip = inet_addr("127.0.1.21");
  list_.AddMonitoredDevice(info);
  list_.RemoveMonitoredDevice(0);  // not purged yet: not saved
  list_.AddPortMonitoredDevice(info);
  list_.PortMonitorRows()[1]->checked = 0;
  Save();

  TDsList restored{&jobs_};
  ProgramSettings loaded;
  LoadSettings(loaded, restored, kKey);
  ASSERT_EQ(restored.MonitorList().size(), 1u);
  EXPECT_EQ(restored.Records().InfoAt(restored.MonitorList()[0]).reach_ip, info.reach_ip);
  ASSERT_EQ(restored.PortMonitorRows().size(), 2u);
  EXPECT_EQ(restored.PortMonitorRows()[0]->checked, 1);
  EXPECT_EQ(restored.PortMonitorRows()[1]->checked, 0);
}

TEST_F(SettingsTest, TargetSectionsStayWhenTheirFlagIsOff) {
  WriteHive(Fixture("targets.reg"));
  Load();
  settings_.SaveMonList = false;
  settings_.SavePortMonList = false;
  list_.RemoveMonitoredDevice(0);
  list_.PurgeMonitoredDevices();
  Save();
  std::string hive = Hive();
  std::string original = Fixture("targets.reg");
  auto section = [](const std::string& text, const std::string& name) {
    std::size_t at = text.find("\\" + name + "]");
    return text.substr(at, text.find("\r\n\r\n", at) - at);
  };
  for (const char* name : {"MonList", "MonList\\Item1", "MonPortList", "MonPortList\\Item1"}) {
    EXPECT_EQ(section(hive, name), section(original, name)) << name;
  }
}

}  // namespace
}  // namespace lv::core
