// The device list without the network: records, merge, monitor lists,
// reports and the search callback's rules.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <thread>

#include "lvadmin/core/devlist/ds_list.h"
#include "tests/core/recording_jobs.h"

namespace lv::core {
namespace {

// Builds a search report with a fixed dev_id and both reach_ip and dev_ip set from `reach`. A
// mac_last of 0 leaves the whole MAC zero, which is how these tests model a device reported
// without a MAC.
_DS_INFO Info(const char* reach, std::uint8_t mac_last, std::uint16_t type = 0x7219) {
  _DS_INFO info{};
  info.dev_id = 0x80007200;
  info.dev_type = type;
  info.reach_ip = info.dev_ip = inet_addr(reach);
  if (mac_last != 0) {
    const std::uint8_t mac[6] = {0x02, 0x4c, 0x56, 0, 1, mac_last};
    std::memcpy(info.mac, mac, 6);
  }
  return info;
}

// jobs_ is declared before list_, so list_ is built with a pointer to an already constructed
// RecordingJobs. The tests then check the jobs, cancellations and worker count that it records.
class DevListTest : public ::testing::Test {
 protected:
  // Feeds reports through the search callback's rules for the current run.
  int Report(const _DS_INFO& info) {
    // Each call takes the list's current search token, so the callback treats the report as part
    // of the running search. The result is the callback's own: 1 to go on, 0 to end the search.
    run_.list = &list_;
    run_.token = list_.CurrentSearchToken();
    return list_.HandleSearchResult(run_, &info);
  }
  RecordingJobs jobs_;
  TDsList list_{&jobs_};
  SearchRun run_;
};

// A first report with a zero MAC makes a detached record with handle -1 and the kNoMac state. It
// gets the model's port count and upgrade timeout and a worker, and it queues attach and then
// progress registration for position 0.
TEST_F(DevListTest, NewRecordIsDetachedWithModelFiguresAndQueuedAttach) {
  FindOrAddResult added = list_.FindOrAddDevice(Info("127.0.1.1", 0));
  EXPECT_TRUE(added.made_new);
  DeviceRecord* record = list_.Records().At(added.pos);
  EXPECT_EQ(record->runtime.handle.load(), -1);
  EXPECT_TRUE(record->HasState(kNoMac));
  EXPECT_FALSE(record->HasState(kAttached));
  EXPECT_EQ(record->settings.port_count, 1);
  EXPECT_EQ(record->settings.upgrade_timeout_ms, 40000u);
  EXPECT_NE(record->runtime.worker, nullptr);
  EXPECT_EQ(jobs_.jobs, (std::vector<QueuedJob>{{0, kOpAttach, 0}, {0, kOpRegisterProgress, 0}}));
  // Same address, zero MAC: no second record.
  EXPECT_FALSE(list_.FindOrAddDevice(Info("127.0.1.1", 7)).made_new);
  // With a zero MAC the address decides the match, so another address makes a second record.
  EXPECT_TRUE(list_.FindOrAddDevice(Info("127.0.1.2", 0)).made_new);
}

TEST_F(DevListTest, MovedDeviceIsReattachedInOrder) {
  list_.FindOrAddDevice(Info("127.0.1.1", 9));
  // Clearing here leaves only the jobs that the move queues.
  jobs_.jobs.clear();
  _DS_INFO moved = Info("127.0.1.50", 9);
  // The MAC matches record 0, so the record is updated rather than added: reach_ip takes the new
  // address. Detach, attach and progress registration are queued in that order, and attach carries
  // the new reach_ip as its argument.
  FindOrAddResult again = list_.FindOrAddDevice(moved);
  EXPECT_FALSE(again.made_new);
  EXPECT_EQ(list_.Records().InfoAt(0).reach_ip, moved.reach_ip);
  EXPECT_EQ(jobs_.jobs, (std::vector<QueuedJob>{{0, kOpDetach, 0},
                                                {0, kOpAttach, static_cast<std::int32_t>(moved.reach_ip)},
                                                {0, kOpRegisterProgress, 0}}));
}

TEST_F(DevListTest, ZeroMacReportKeepsKnownIdentityEverywhere) {
  _DS_INFO known = Info("127.0.1.1", 9);
  known.local_ip = inet_addr("127.0.0.1");
  list_.FindOrAddDevice(known);
  list_.StartSearch(0x0100007f);  // token only; the thread is stopped below
  list_.StopSearch();
  _DS_INFO target = Info("127.0.1.1", 0);
  // A zero dev_ip in the report lets the checks below show that a zero-MAC report never overwrites
  // the known dev_ip, MAC or local_ip.
  target.dev_ip = 0;
  EXPECT_EQ(list_.FindOrAddDevice(target).pos, 0);  // FindOrAddDevice
  EXPECT_EQ(list_.Records().InfoAt(0).mac[5], 9);
  run_.list = &list_;
  run_.token = list_.CurrentSearchToken();
  // The known report goes in before the zero-MAC one, so the merge sees both under the same token.
  list_.AddFoundDevices(run_.token, &known, 1);
  list_.AddFoundDevices(run_.token, &target, 1);  // AddFoundDevices
  list_.MergeFoundDevices(true);                  // MergeFoundDevices
  // The search thread is shut down before reading, so no merge runs while the record is checked.
  list_.ShutdownSearch();
  _DS_INFO kept = list_.Records().InfoAt(0);
  EXPECT_EQ(kept.mac[5], 9);
  EXPECT_EQ(kept.dev_ip, known.dev_ip);
  EXPECT_EQ(kept.local_ip, known.local_ip);
}

TEST_F(DevListTest, CallbackSkipsUnknownModelsDropsDuplicatesAndCaps) {
  EXPECT_EQ(Report(Info("127.0.1.1", 1, 0x4200)), 1);  // unknown model
  EXPECT_EQ(list_.FoundCount(), 0u);
  _DS_INFO first = Info("127.0.1.1", 1);
  first.flags = 1;
  EXPECT_EQ(Report(first), 1);
  // A second report of the same device replaces the first rather than adding an entry.
  EXPECT_EQ(Report(first), 1);
  ASSERT_EQ(list_.FoundCount(), 1u);
  EXPECT_EQ(list_.FoundDsInfo(0).flags, 0);  // the second report, flags cleared
  // These 511 reports each differ in reach_ip and in MAC bytes 4 and 5, so each is a new device.
  // For example, i = 300 gives mac[4] = 0x11 and mac[5] = 44. Together with the first device they
  // fill the list to 512.
  for (int i = 2; i <= 512; ++i) {
    _DS_INFO info = Info("127.0.2.1", 1);
    info.reach_ip = htonl(0x7f010000u + static_cast<std::uint32_t>(i));
    info.mac[4] = static_cast<std::uint8_t>(0x10 + (i >> 8));
    info.mac[5] = static_cast<std::uint8_t>(i & 0xff);
    ASSERT_EQ(Report(info), 1);
  }
  EXPECT_EQ(list_.FoundCount(), 512u);
  EXPECT_EQ(Report(Info("127.0.9.9", 77)), 0);  // the 513th ends the search
  EXPECT_EQ(list_.FoundCount(), 512u);
  // A null report is accepted while the run is not stopped.
  EXPECT_EQ(list_.HandleSearchResult(run_, nullptr), 1);
  run_.stop = true;
  // Once run_.stop is set, the callback returns 0 and the search ends.
  EXPECT_EQ(list_.HandleSearchResult(run_, nullptr), 0);
}

TEST_F(DevListTest, StaleRunCannotFeedALaterSearch) {
  // The token is taken before StartSearch. Starting a search replaces it, so adds under the old
  // token are ignored.
  run_.token = list_.CurrentSearchToken();
  std::uint64_t old_token = run_.token;
  list_.StartSearch(inet_addr("127.0.0.1"));
  list_.StopSearch();
  _DS_INFO info = Info("127.0.1.1", 1);
  list_.AddFoundDevices(old_token, &info, 1);
  EXPECT_EQ(list_.FoundCount(), 0u);
  // The search thread is shut down so that it does not outlive the fixture.
  list_.ShutdownSearch();
}

TEST_F(DevListTest, MergeKeepAndBroadcastDrop) {
  run_.list = &list_;
  // Each call empties the found list and then adds the given reports under the current token, as
  // one search would.
  auto found = [&](std::initializer_list<_DS_INFO> infos) {
    list_.ClearFoundList();
    for (const _DS_INFO& info : infos) list_.AddFoundDevices(list_.CurrentSearchToken(), &info, 1);
  };
  found({Info("127.0.1.1", 1), Info("127.0.1.2", 2), Info("127.0.1.3", 3)});
  // Merging with false adds all three found devices as records 0, 1 and 2.
  EXPECT_EQ(list_.MergeFoundDevices(false), 3u);
  found({Info("127.0.1.3", 3)});
  list_.MergeFoundDevices(true);  // by address: kept
  found({Info("127.0.1.1", 1)});
  list_.MergeFoundDevices(true);
  // After two merges with true, records 2 and 0 were found again. Those two are the ones left
  // managed, still in their former order.
  EXPECT_EQ(list_.DropUnmanagedDevices(), 2u);
  EXPECT_EQ(list_.ManagedList(), (std::vector<DevicePos>{0, 2}));  // former order
  found({Info("127.0.1.3", 3)});
  list_.MergeFoundDevices(false);
  // After a merge with false that finds only the device at address .3, managed entry 1 has no
  // kKept state, while entry 0 keeps it.
  EXPECT_FALSE(list_.ManagedDevice(1)->HasState(kKept));
  EXPECT_TRUE(list_.ManagedDevice(0)->HasState(kKept));
}

TEST_F(DevListTest, MonitorRemovalMarksAndPurge) {
  list_.AddMonitoredDevice(Info("127.0.1.1", 1));
  list_.AddMonitoredDevice(Info("127.0.1.2", 2));
  list_.AddMonitoredDevice(Info("127.0.1.3", 3));
  EXPECT_TRUE(list_.IsMonitored(Info("127.0.1.2", 0)));
  // Removing an entry only marks it, so the slot reads as null until the purge compacts the list.
  list_.RemoveMonitoredDevice(1);
  EXPECT_EQ(list_.MonitoredDevice(1), nullptr);
  list_.PurgeMonitoredDevices();
  EXPECT_EQ(list_.MonitorList(), (std::vector<DevicePos>{0, 2}));
  list_.RemoveMonitoredDevice(0);
  list_.RemoveMonitoredDevice(1);
  list_.PurgeMonitoredDevices();
  EXPECT_TRUE(list_.MonitorList().empty());
  // Cancellations follow the order of removal. Position 1 goes first, then positions 0 and 2,
  // which after the purge were entries 0 and 1.
  EXPECT_EQ(jobs_.cancelled, (std::vector<DevicePos>{1, 0, 2}));

  list_.AddPortMonitoredDevice(Info("127.0.1.1", 1));
  list_.AddPortMonitoredDevice(Info("127.0.1.2", 2));
  list_.AddPortMonitoredDevice(Info("127.0.1.1", 1));  // the same device twice
  ASSERT_EQ(list_.PortMonitorRows().size(), 3u);
  // Rows are numbered from 1 in the order they were added.
  EXPECT_EQ(list_.PortMonitorRows()[1]->list_number, 2);
  // Removing entry 0, followed by the purge, leaves only the row for position 1. Both rows of the
  // device added twice are gone.
  list_.RemovePortMonitorEntry(0);
  list_.PurgePortMonitorEntries();
  EXPECT_EQ(list_.PortMonitorList(), (std::vector<DevicePos>{1}));
  ASSERT_EQ(list_.PortMonitorRows().size(), 1u);
  EXPECT_EQ(list_.PortMonitorRows()[0]->pos, 1);
}

TEST_F(DevListTest, StartMonitorsResetFigures) {
  DeviceRecord* record = list_.Records().At(list_.FindOrAddDevice(Info("127.0.1.1", 1)).pos);
  record->runtime.monitor.total_a[3] = 7;
  record->runtime.monitor.port_samples[2] = 9;
  // Both starts set their monitored flag to 1, zero the totals and port samples set above, and set
  // the last alive values to 1.
  list_.StartPortMonitor(*record);
  list_.StartMonitor(*record);
  EXPECT_EQ(record->runtime.port_monitored.load(), 1);
  EXPECT_EQ(record->runtime.server_monitored.load(), 1);
  EXPECT_EQ(record->runtime.monitor.total_a[3], 0u);
  EXPECT_EQ(record->runtime.monitor.port_samples[2], 0u);
  EXPECT_EQ(record->runtime.monitor.last_port_alive[15], 1);
  EXPECT_EQ(record->runtime.monitor.last_server_alive, 1);
}

TEST_F(DevListTest, LogDeviceBuffer) {
  list_.SetLogDevice(Info("127.0.1.1", 1));
  // Setting the log device gives that record a log buffer of kDeviceLogBytes. Clearing it drops
  // the buffer and unsets the log device.
  DeviceRecord* record = list_.Records().At(*list_.LogDevice());
  ASSERT_NE(record->runtime.log, nullptr);
  EXPECT_EQ(record->runtime.log->bytes.size(), kDeviceLogBytes);
  list_.ClearLogDevice();
  EXPECT_EQ(record->runtime.log, nullptr);
  EXPECT_FALSE(list_.LogDevice().has_value());
}

TEST_F(DevListTest, IpReportRepeats) {
  std::uint8_t report[kIpReportBytes] = {};
  // The report bytes set here pick the device. Byte 45 is changed later to give another entry.
  report[40] = 127;
  report[51] = 5;
  EXPECT_TRUE(list_.IpReports().AddIpReport(report, 45000.25).made_new);
  EXPECT_FALSE(list_.IpReports().AddIpReport(report, 45000.5).made_new);
  // The same report a third time is a repeat, so repeat_count is 2. The previous time is the
  // second report's 45000.5, split into date 45000.0 and time 0.5, and the last date is 45001.0.
  AddIpReportResult third = list_.IpReports().AddIpReport(report, 45001.75);
  EXPECT_EQ(third.pos, 0);
  const _IPLINFO* entry = list_.IpReports().IpReportAt(0);
  EXPECT_EQ(entry->repeat_count, 2);
  EXPECT_DOUBLE_EQ(entry->previous_date, 45000.0);
  EXPECT_DOUBLE_EQ(entry->previous_time, 0.5);
  EXPECT_DOUBLE_EQ(entry->last_date, 45001.0);
  report[45] = 1;  // another port: another entry
  EXPECT_TRUE(list_.IpReports().AddIpReport(report, 45002.0).made_new);
  EXPECT_EQ(list_.IpReports().Count(), 2u);
}

// At the bound a new device takes the place of the entry silent the
// longest: that entry starts anew, and the device put out is a stranger
// again.
TEST_F(DevListTest, AFullReportListReusesThePlaceOfTheEntrySilentTheLongest) {
  std::uint8_t report[kIpReportBytes] = {};
  // Writes i into bytes 49 to 51, high byte first. For example, i = 258 gives 0, 1, 2.
  auto device = [&](std::size_t i) {
    report[49] = static_cast<std::uint8_t>(i >> 16);
    report[50] = static_cast<std::uint8_t>(i >> 8);
    report[51] = static_cast<std::uint8_t>(i);
  };
  for (std::size_t i = 0; i < kMaxIpReports; ++i) {
    device(i);
    ASSERT_TRUE(list_.IpReports().AddIpReport(report, 45000.0).made_new);
  }
  device(0);
  // Entry 0 now has a later time than the others, so entry 1 is silent the longest.
  ASSERT_FALSE(list_.IpReports().AddIpReport(report, 45000.25).made_new);  // 0 reported again
  device(kMaxIpReports);
  report[56] = 10;  // its address
  // The list is full, so this new device replaces entry 1. The entry starts with repeat_count 0,
  // and its previous time 45001.5 splits into date 45001.0 and time 0.5.
  const AddIpReportResult added = list_.IpReports().AddIpReport(report, 45001.5);
  EXPECT_TRUE(added.made_new);
  EXPECT_TRUE(added.replaced);
  EXPECT_EQ(added.pos, 1);
  EXPECT_EQ(list_.IpReports().Count(), kMaxIpReports);
  const _IPLINFO* entry = list_.IpReports().IpReportAt(1);
  EXPECT_EQ(entry->repeat_count, 0);
  EXPECT_DOUBLE_EQ(entry->previous_date, 45001.0);
  EXPECT_DOUBLE_EQ(entry->previous_time, 0.5);
  EXPECT_EQ(entry->report[56], 10);
  // Device 1 is no longer listed, so it is new again. It takes position 2, the next entry still
  // stamped 45000.0.
  device(1);  // the device put out: new again, in the next place
  const AddIpReportResult back = list_.IpReports().AddIpReport(report, 45002.0);
  EXPECT_TRUE(back.made_new);
  EXPECT_EQ(back.pos, 2);
  // After clearing, the first report goes to position 0 with no replacement.
  list_.IpReports().ClearIpReports();
  const AddIpReportResult first = list_.IpReports().AddIpReport(report, 45003.0);
  EXPECT_EQ(first.pos, 0);
  EXPECT_FALSE(first.replaced);
}

TEST_F(DevListTest, DetachAllDetachesOnlyAttachedRecords) {
  // The MACs differ, so the same address makes three records.
  for (int i = 1; i <= 3; ++i) list_.FindOrAddDevice(Info("127.0.1.1", static_cast<std::uint8_t>(i)));
  DeviceRecord* attached = list_.Records().At(1);
  attached->runtime.handle = 7;
  attached->SetState(kAttached);
  list_.Records().At(2)->runtime.handle = 0;  // a stale number, not attached
  std::vector<std::int32_t> detached;
  // DetachAll calls back only for records in the kAttached state, whatever their handle, and then
  // empties the list.
  list_.DetachAll([&](std::int32_t handle) { detached.push_back(handle); });
  EXPECT_EQ(detached, (std::vector<std::int32_t>{7}));
  EXPECT_EQ(list_.Records().Size(), 0u);
}

// Two threads reporting the same devices make one record per device.
TEST_F(DevListTest, ConcurrentFindOrAddMakesOneRecordPerDevice) {
  // Both threads report the same 200 devices while the main thread reads records 0 to 49. The
  // result must be 200 records and 200 workers, with no duplicate record made by the race.
  auto feed = [this] {
    for (int i = 1; i <= 200; ++i) list_.FindOrAddDevice(Info("127.0.1.1", static_cast<std::uint8_t>(i)));
  };
  std::thread a(feed), b(feed);
  for (int i = 0; i < 200; ++i) (void)list_.Records().InfoAt(static_cast<DevicePos>(i % 50));
  a.join();
  b.join();
  EXPECT_EQ(list_.Records().Size(), 200u);
  EXPECT_EQ(jobs_.workers, 200);
}

}  // namespace
}  // namespace lv::core
