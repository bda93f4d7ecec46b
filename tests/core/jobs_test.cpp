// The job queue and the workers against a scripted library, and the
// operation lists as a table of cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

#include "lvadmin/core/devices/device_layouts.h"
#include "lvadmin/core/devlist/ds_list.h"
#include "lvadmin/core/jobs/device_jobs_system.h"
#include "lvadmin/core/jobs/op_codes.h"
#include "lvadmin/core/jobs/operation_lists.h"
#include "lvadmin/core/logs/ds_message.h"
#include "lvadmin/core/logs/mon_message.h"
#include "tests/core/log_fakes.h"
#include "platform/os/clock.h"
#include "tests/core/scripted_library.h"

namespace lv::core {
namespace {

_DS_INFO Device(std::uint32_t reach, std::uint8_t mac_last) {
  _DS_INFO info{};
  info.dev_id = 0x80007200;
  info.reach_ip = info.dev_ip = reach;
  info.mac[5] = mac_last;
  return info;
}

bool WaitDone(const JobPtr& job) {
  for (int i = 0; i < 2000 && !job->Done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return job->Done();
}

class JobsTest : public ::testing::Test {
 protected:
  JobsTest() {
    switches_.SvrMonAliveLog = true;
    switches_.PortMonAliveLog = true;
    jobs_.Bind(list_.Records(), list_.WorkRecord());
  }
  ~JobsTest() override {
    library_->block = false;
    jobs_.ShutdownWorkers();
  }
  std::shared_ptr<ScriptedLibrary> library_ = std::make_shared<ScriptedLibrary>();
  MessageTexts texts_{"/nonexistent"};
  ProgramSettings switches_;
  TDsMessage messages_{texts_, FixedTime};
  TMonMessage events_{switches_, texts_, FixedTime};
  DeviceJobs jobs_{library_, &messages_, &events_};
  TDsList list_{&jobs_};
};

TEST_F(JobsTest, JobsOfOneDeviceRunInOrderOneHandOverPerRound) {
  DevicePos pos = list_.FindOrAddDevice(Device(0x0100007f, 1)).pos;
  JobPtr first = jobs_.EnqueueJob(pos, op::kGetName, 0, 0, false);
  JobPtr second = jobs_.EnqueueJob(pos, op::kGetConsole, 0, 0, false);
  ASSERT_TRUE(WaitDone(first));
  ASSERT_TRUE(WaitDone(second));
  EXPECT_LT(first->sequence, second->sequence);
  auto calls = library_->Calls();
  auto name = std::find(calls.begin(), calls.end(), "dsc_GetName");
  auto console = std::find(calls.begin(), calls.end(), "dsc_GetConsole");
  EXPECT_LT(name - calls.begin(), console - calls.begin());
}

TEST_F(JobsTest, ReleasedJobsMergeWhileQueuedButNeverIntoACancelledOne) {
  DevicePos pos = list_.FindOrAddDevice(Device(0x0100007f, 1)).pos;
  jobs_.Queue().Terminate();  // keep everything queued
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  JobPtr a = jobs_.EnqueueJob(pos, op::kGetName, 0, 0, true);
  EXPECT_EQ(jobs_.EnqueueJob(pos, op::kGetName, 0, 0, true), a);
  EXPECT_NE(jobs_.EnqueueJob(pos, op::kGetName, 0, 0, false), a);
  jobs_.CancelDeviceJobs(pos);
  EXPECT_NE(jobs_.EnqueueJob(pos, op::kGetName, 0, 0, true), a);
}

TEST_F(JobsTest, CancelWhileQueuedEndsWithMinus4AndLeavesTheRecordAlone) {
  DevicePos pos = list_.FindOrAddDevice(Device(0x0100007f, 1)).pos;
  DeviceRecord& record = *list_.Records().At(pos);
  JobPtr attach = jobs_.EnqueueJob(pos, op::kGetName, 0, 0, false);
  ASSERT_TRUE(WaitDone(attach));
  std::int32_t last = record.runtime.last_result.load();
  library_->block = true;
  JobPtr restart = jobs_.EnqueueJob(pos, op::kSaveAndRestart, 0, 0, false);
  JobPtr later = jobs_.EnqueueJob(pos, op::kSetName, 0, 0, false);
  // The restart is running (a loaded machine may take a while to start it).
  for (int i = 0; i < 5000 && library_->restarts_entered.load() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  jobs_.CancelDeviceJobs(pos);
  library_->block = false;
  ASSERT_TRUE(WaitDone(later));
  EXPECT_EQ(later->Result(), op::kCancelled);
  ASSERT_TRUE(WaitDone(restart));
  (void)last;
  EXPECT_EQ(record.runtime.last_result.load(), restart->Result());
}

// A save-and-restart that succeeded marks the device restarting for its
// restart time; the device's next answer ends that, an operation that
// makes no exchange (logout) does not.
TEST_F(JobsTest, ASaveAndRestartMarksTheDeviceRestartingUntilItAnswers) {
  DevicePos pos = list_.FindOrAddDevice(Device(0x0100007f, 1)).pos;
  DeviceRecord& record = *list_.Records().At(pos);
  ASSERT_TRUE(WaitDone(jobs_.EnqueueJob(pos, op::kGetName, 0, 0, false)));
  EXPECT_FALSE(IsRestarting(record, lv::os::TickCount()));
  ASSERT_TRUE(WaitDone(jobs_.EnqueueJob(pos, op::kSaveAndRestart, 0, 0, false)));
  ASSERT_TRUE(WaitDone(jobs_.EnqueueJob(pos, op::kLogout, 0, 0, false)));
  EXPECT_TRUE(IsRestarting(record, lv::os::TickCount()));
  library_->Script("dsc_GetName", -2);  // still away
  ASSERT_TRUE(WaitDone(jobs_.EnqueueJob(pos, op::kGetName, 0, 0, false)));
  EXPECT_TRUE(IsRestarting(record, lv::os::TickCount()));
  library_->Script("dsc_GetName", 1);
  ASSERT_TRUE(WaitDone(jobs_.EnqueueJob(pos, op::kGetName, 0, 0, false)));
  EXPECT_FALSE(IsRestarting(record, lv::os::TickCount()));
}

// A job cancelled while still queued (here held back behind a device at
// the same address) ends with -4 and leaves its record's last result and
// alive state as they were.
TEST_F(JobsTest, CancelWhileHeldInTheQueueLeavesTheRecordAlone) {
  DevicePos a = list_.FindOrAddDevice(Device(0x0100007f, 1)).pos;
  DevicePos b = list_.FindOrAddDevice(Device(0x0100007f, 2)).pos;
  ASSERT_TRUE(WaitDone(jobs_.EnqueueJob(a, op::kGetName, 0, 0, false)));
  ASSERT_TRUE(WaitDone(jobs_.EnqueueJob(b, op::kGetName, 0, 0, false)));
  DeviceRecord& record = *list_.Records().At(b);
  ASSERT_EQ(record.runtime.last_result.load(), 1);
  ASSERT_EQ(record.runtime.alive.load(), 1);
  library_->block = true;
  JobPtr running = jobs_.EnqueueJob(a, op::kSaveAndRestart, 0, 0, false);
  for (int i = 0; i < 5000 && library_->restarts_entered.load() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  library_->Script("dsc_GetName", -3);  // would mark the device lost if it ran
  JobPtr held = jobs_.EnqueueJob(b, op::kGetName, 0, 0, false);
  JobPtr behind = jobs_.EnqueueJob(b, op::kGetConsole, 0, 0, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_EQ(jobs_.Queue().QueuedCount(), 2u);  // the job behind it waits too
  jobs_.CancelDeviceJobs(b);
  library_->block = false;
  ASSERT_TRUE(WaitDone(held));
  ASSERT_TRUE(WaitDone(behind));
  EXPECT_EQ(held->Result(), op::kCancelled);
  EXPECT_EQ(behind->Result(), op::kCancelled);
  EXPECT_EQ(record.runtime.last_result.load(), 1);
  EXPECT_EQ(record.runtime.alive.load(), 1);
  ASSERT_TRUE(WaitDone(running));
}

TEST_F(JobsTest, SameAddressDifferentMacIsHeldBackUntilTheRunningJobIsDone) {
  DevicePos a = list_.FindOrAddDevice(Device(0x0100007f, 1)).pos;
  DevicePos b = list_.FindOrAddDevice(Device(0x0100007f, 2)).pos;
  JobPtr warm = jobs_.EnqueueJob(a, op::kGetName, 0, 0, false);
  ASSERT_TRUE(WaitDone(warm));
  library_->block = true;
  JobPtr running = jobs_.EnqueueJob(a, op::kSaveAndRestart, 0, 0, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  JobPtr held = jobs_.EnqueueJob(b, op::kGetName, 0, 0, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_FALSE(held->Done());
  EXPECT_EQ(jobs_.Queue().QueuedCount(), 1u);
  library_->block = false;
  ASSERT_TRUE(WaitDone(held));
}

TEST_F(JobsTest, ShutdownAbandonsAWorkerThatNeverReturnsAndKeepsItsRecord) {
  DevicePos pos = list_.FindOrAddDevice(Device(0x0100007f, 1)).pos;
  library_->block = true;
  jobs_.EnqueueJob(pos, op::kSaveAndRestart, 0, 0, true);
  for (int i = 0; i < 300; ++i) jobs_.EnqueueJob(pos, op::kGetName, 0, i, true);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ShutdownOutcome outcome = jobs_.ShutdownWorkers();
  EXPECT_EQ(outcome.abandoned, 1u);
  list_.DetachAll([](std::int32_t) {});
  library_->block = false;  // the worker returns, finds its record and stops
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// At program end a worker that missed its bound keeps its own record and
// handle; every other device is still detached.
TEST_F(JobsTest, AfterAnAbandonedWorkerEveryOtherDeviceIsStillDetached) {
  DevicePos stuck = list_.FindOrAddDevice(Device(0x0100007f, 1)).pos;
  DevicePos idle = list_.FindOrAddDevice(Device(0x0200007f, 2)).pos;
  ASSERT_TRUE(WaitDone(jobs_.EnqueueJob(stuck, op::kGetName, 0, 0, false)));
  ASSERT_TRUE(WaitDone(jobs_.EnqueueJob(idle, op::kGetName, 0, 0, false)));
  DeviceRecord* stuck_record = list_.Records().At(stuck);
  ASSERT_TRUE(stuck_record->HasState(kAttached));
  ASSERT_TRUE(list_.Records().At(idle)->HasState(kAttached));
  library_->block = true;
  jobs_.EnqueueJob(stuck, op::kSaveAndRestart, 0, 0, true);
  for (int i = 0; i < 5000 && library_->restarts_entered.load() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(jobs_.ShutdownWorkers().abandoned, 1u);
  EXPECT_EQ(list_.Records().At(stuck), nullptr);  // taken out of the list
  int detached = 0;
  list_.DetachAll([&detached](std::int32_t) { ++detached; });
  EXPECT_EQ(detached, 1);  // the idle device's handle
  EXPECT_TRUE(stuck_record->HasState(kAttached));  // kept for the process's life
  library_->block = false;  // the worker returns, finds its record and stops
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// A device restarting after a save keeps only its own next job waiting:
// other devices go on, and a cancel returns at once.
TEST_F(JobsTest, TheWaitAfterARestartHoldsOnlyTheDevicesNextJob) {
  // A wait long enough that the other device's job is surely done first.
  const char* scale = std::getenv("LV_TIME_SCALE");
  std::string saved = scale ? scale : "";
  setenv("LV_TIME_SCALE", "0.4", 1);  // 1.4 s
  DevicePos a = list_.FindOrAddDevice(Device(0x0100007f, 1)).pos;
  DevicePos b = list_.FindOrAddDevice(Device(0x0200007f, 2)).pos;
  JobPtr restart = jobs_.EnqueueJob(a, op::kSaveAndRestart, 0, 0, false);
  ASSERT_TRUE(WaitDone(restart));
  ASSERT_EQ(restart->Result(), 1);
  library_->ClearCalls();
  JobPtr next = jobs_.EnqueueJob(a, op::kGetName, 0, 0, false);
  JobPtr other = jobs_.EnqueueJob(b, op::kGetConsole, 0, 0, false);
  ASSERT_TRUE(WaitDone(other));
  EXPECT_FALSE(next->Done());
  jobs_.CancelDeviceJobs(a);
  EXPECT_FALSE(next->Done());  // the cancel did not wait for the restart
  for (int i = 0; i < 4000 && !next->Done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  setenv("LV_TIME_SCALE", saved.c_str(), 1);
  ASSERT_TRUE(next->Done());
  EXPECT_EQ(next->Result(), op::kCancelled);
  auto calls = library_->Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "dsc_GetName"), 0);
}

TEST_F(JobsTest, PortEventsComeBeforeTheServerEventAndOnlyOnAChange) {
  FakeLogView view;
  FakeAlertBox box;
  events_.AttachView(&view, &box);
  DevicePos pos = list_.FindOrAddDevice(Device(0x0100007f, 1)).pos;
  DeviceRecord& record = *list_.Records().At(pos);
  // The new record's attach jobs run first (the queue hands the first of
  // them over at once): the monitors start once they are done.
  ASSERT_TRUE(WaitDone(jobs_.EnqueueJob(pos, op::kGetConsole, 0, 0, false)));
  record.settings.port_count = 2;
  record.runtime.port_monitored = 1;
  record.runtime.server_monitored = 1;
  ASSERT_TRUE(WaitDone(jobs_.EnqueueJob(pos, op::kGetName, 0, 0, false)));
  library_->Script("dsc_GetName", -3);
  ASSERT_TRUE(WaitDone(jobs_.EnqueueJob(pos, op::kGetName, 0, 0, false)));
  ASSERT_TRUE(WaitDone(jobs_.EnqueueJob(pos, op::kGetName, 0, 0, false)));  // no change
  library_->Script("dsc_GetName", -7);
  ASSERT_TRUE(WaitDone(jobs_.EnqueueJob(pos, op::kGetName, 0, 0, false)));  // alive stays
  events_.FlushToView();
  ASSERT_EQ(view.rows.size(), 6u);
  for (int round = 0; round < 2; ++round) {
    const char* state = round == 0 ? "alive again" : "lost connection";
    SCOPED_TRACE(state);
    EXPECT_NE(view.rows[round * 3 + 0].text.find("Port1"), std::string::npos);
    EXPECT_NE(view.rows[round * 3 + 1].text.find("Port2"), std::string::npos);
    EXPECT_EQ(view.rows[round * 3 + 2].text.find("Port"), std::string::npos);
    for (int i = 0; i < 3; ++i) EXPECT_NE(view.rows[round * 3 + i].text.find(state), std::string::npos);
  }
  EXPECT_EQ(record.runtime.alive.load(), 0);
}

TEST_F(JobsTest, FailuresAreLoggedAsCommandFailOnlyWithTheDebugSwitch) {
  messages_.SetEnabled(true);
  DevicePos pos = list_.FindOrAddDevice(Device(0x0100007f, 1)).pos;
  library_->Script("dsc_GetName", -5);
  ASSERT_TRUE(WaitDone(jobs_.EnqueueJob(pos, op::kGetName, 0, 0, false)));
  EXPECT_EQ(messages_.QueueLength(), 0u);
  jobs_.SetDebug(true);
  ASSERT_TRUE(WaitDone(jobs_.EnqueueJob(pos, op::kGetName, 0, 0, false)));
  ASSERT_TRUE(WaitDone(jobs_.EnqueueJob(pos, op::kGetConsole, 0, 0, false)));  // success: nothing
  FakeLogView view;
  messages_.SetView(&view);
  messages_.ShowNewEntries();
  ASSERT_EQ(view.rows.size(), 1u);
  EXPECT_NE(view.rows[0].text.find("Command Fail:"), std::string::npos);
  EXPECT_NE(view.rows[0].text.find("cmd=10,ret=-5"), std::string::npos) << view.rows[0].text;
}

// The queue hands over one job per round, the head of the queue first.
TEST(JobQueueTest, OneHandOverPerRoundInSubmissionOrder) {
  std::mutex mutex;
  std::vector<std::pair<std::uint32_t, std::uint64_t>> handed;  // sequence, round
  DeviceRecord record;
  Tdscfgthread* self = nullptr;
  Tdscfgthread queue([](const _CMDOBJ&) { return Device(0x0100007f, 1); },
                     [&](const JobPtr& job) {
                       std::lock_guard<std::mutex> guard(mutex);
                       handed.emplace_back(job->sequence, self->Rounds());
                       job->Finish(1);
                       job->Release();
                     });
  self = &queue;
  for (int i = 0; i < 6; ++i) queue.AddJob(0, &record, op::kGetName, false, i, 0);
  queue.Start();
  for (int i = 0; i < 2000 && !queue.Empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  queue.Terminate();
  std::lock_guard<std::mutex> guard(mutex);
  ASSERT_EQ(handed.size(), 6u);
  for (std::size_t i = 0; i < handed.size(); ++i) {
    EXPECT_EQ(handed[i].first, i);
    if (i > 0) {
      EXPECT_EQ(handed[i].second, handed[i - 1].second + 1) << i;
    }
  }
}

// An empty queue sleeps: no round runs until a job is queued. The job is
// handed over in the round that the new job wakes, and the queue sleeps
// again; the job it handed over, once done and released, leaves the queue
// empty without another round (the program's end waits for that).
TEST(JobQueueTest, AnEmptyQueueSleepsUntilAJobIsQueued) {
  std::atomic<int> handed{0};
  DeviceRecord record;
  Tdscfgthread queue([](const _CMDOBJ&) { return Device(0x0100007f, 1); },
                     [&](const JobPtr& job) {
                       job->Finish(1);
                       job->Release();
                       ++handed;
                     });
  queue.Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(queue.Rounds(), 0u) << "the empty queue woke up";
  queue.AddJob(0, &record, op::kGetName, false, 0, 0);
  for (int i = 0; i < 2000 && queue.Rounds() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(handed.load(), 1);
  EXPECT_TRUE(queue.Empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(queue.Rounds(), 1u) << "the queue woke up again with nothing waiting";
  queue.Terminate();
}

// While jobs wait, the queue keeps its pace: one hand-over per round, the
// rounds a period apart, whether the jobs come at once, just after a round
// or after the queue has gone to sleep; and no round without a hand-over.
TEST(JobQueueTest, JobsComingAtAnyMomentAreHandedOverOnePerRound) {
  using Clock = std::chrono::steady_clock;
  constexpr int kJobs = 6;
  for (int gap_ms : {0, 1, 5, 12}) {
    SCOPED_TRACE(gap_ms);
    std::mutex mutex;
    std::vector<std::pair<Clock::time_point, std::uint64_t>> handed;  // when, in which round
    DeviceRecord record;
    Tdscfgthread* self = nullptr;
    Tdscfgthread queue([](const _CMDOBJ&) { return Device(0x0100007f, 1); },
                       [&](const JobPtr& job) {
                         std::lock_guard<std::mutex> guard(mutex);
                         handed.emplace_back(Clock::now(), self->Rounds());
                         job->Finish(1);
                         job->Release();
                       });
    self = &queue;
    queue.Start();
    for (int i = 0; i < kJobs; ++i) {
      queue.AddJob(0, &record, op::kGetName, false, i, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms));
    }
    for (int i = 0; i < 2000 && !queue.Empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    queue.Terminate();
    std::lock_guard<std::mutex> guard(mutex);
    ASSERT_EQ(handed.size(), static_cast<std::size_t>(kJobs));
    for (std::size_t i = 1; i < handed.size(); ++i) {
      EXPECT_GT(handed[i].second, handed[i - 1].second) << i;
      EXPECT_GE(handed[i].first - handed[i - 1].first, kJobQueueRound) << i;
    }
    EXPECT_EQ(queue.Rounds(), static_cast<std::uint64_t>(kJobs)) << "rounds without a hand-over";
  }
}

// --- Operation lists -------------------------------------------------------

struct Collected : OperationListTarget {
  void AddDevice(DevicePos) override {}
  void AddOperation(const ListedOperation& e) override { ops.push_back(e); }
  std::vector<ListedOperation> ops;
};

struct WriteCase {
  const char* name;
  int ports;
  std::vector<int> tags;
  void (*change)(DeviceSettings& n, DeviceSettings& o);
  std::vector<std::pair<std::uint32_t, std::int32_t>> body;  // between login and the tail
};

TEST(OperationListsTest, WriteListCases) {
  const std::vector<WriteCase> cases = {
      {"one port", 1, {7}, [](DeviceSettings& n, DeviceSettings&) { n.serial[0].baud = 9600; },
       {{op::kSetSerialIoCtl, 0}}},
      {"all alike", 4, {7}, [](DeviceSettings& n, DeviceSettings& o) {
         for (auto& s : n.serial) s.baud = 9600;
         for (auto& s : o.serial) s.baud = 9600;
         o.serial[2].baud = 1200; },
       {{op::kSetSerialIoCtl, 0}}},
      {"ports 2 and 4", 4, {7}, [](DeviceSettings& n, DeviceSettings& o) {
         for (int i = 0; i < 4; ++i) n.serial[i].baud = o.serial[i].baud = 1200 * (i + 1);
         n.serial[1].baud = 50; n.serial[3].baud = 75; },
       {{op::kSetSerialIoCtl, 2}, {op::kSetSerialIoCtl, 4}}},
      {"tags 6 and 12", 1, {6, 12}, [](DeviceSettings& n, DeviceSettings&) { n.snmp[0] = 1; },
       {{op::kSetSnmp, 0}, {op::kSetSnmp, 0}}},
      {"tag 17", 1, {17}, [](DeviceSettings& n, DeviceSettings&) { n.dio_mode[0] = 1; n.dio_state[0] = 1; },
       {{op::kSetDioMode, 0}, {op::kSetDioState, 0}, {op::kSetDioMode, 0}, {op::kSetDioState, 0}}},
      {"tag 2", 1, {2}, [](DeviceSettings&, DeviceSettings&) {}, {{op::kSetTimeZone, 0}, {op::kSetTime, 0}}},
      {"tag 8 modes", 2, {8}, [](DeviceSettings& n, DeviceSettings& o) {
         n.op_mode[0] = o.op_mode[0] = 13; n.op_mode[1] = o.op_mode[1] = 7; },
       {{op::kSetTcpClient, 1}}},
      {"empty", 1, {}, [](DeviceSettings&, DeviceSettings&) {}, {}},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto n = std::make_unique<DeviceSettings>();
    auto o = std::make_unique<DeviceSettings>();
    n->port_count = o->port_count = c.ports;
    c.change(*n, *o);
    Collected list;
    QueueSetConfigOps(list, 3, *n, c.tags, *o);
    ASSERT_EQ(list.ops.size(), c.body.size() + 6);
    EXPECT_EQ(list.ops.front().code, op::kLogin);
    for (std::size_t i = 0; i < c.body.size(); ++i) {
      EXPECT_EQ(list.ops[i + 1].code, c.body[i].first) << i;
      EXPECT_EQ(list.ops[i + 1].arg1, c.body[i].second) << i;
    }
    const ListedOperation& attach = list.ops[list.ops.size() - 2];
    EXPECT_EQ(attach.code, op::kAttach);
    EXPECT_EQ(attach.arg1, 0);
    EXPECT_FALSE(attach.text.has_value());
    EXPECT_EQ(list.ops.back().code, op::kRegisterProgress);
  }
}

TEST(OperationListsTest, APortCountBeyondTheRecordStaysWithinItsPorts) {
  // A record claiming more ports than it holds must not send or compare
  // past its 16 port entries (ASan watches the comparisons).
  auto n = std::make_unique<DeviceSettings>();
  auto o = std::make_unique<DeviceSettings>();
  n->port_count = o->port_count = 40;
  for (auto& s : n->serial) s.baud = 1200;
  n->serial[5].baud = 50;
  Collected list;
  QueueSetConfigOps(list, 0, *n, {7, 8}, *o);
  for (const ListedOperation& operation : list.ops) {
    EXPECT_LE(operation.arg1, 16) << std::hex << operation.code;
  }
}

TEST(OperationListsTest, NewAddressAndPasswordFeedTheFinalAttach) {
  auto n = std::make_unique<DeviceSettings>();
  auto o = std::make_unique<DeviceSettings>();
  n->port_count = o->port_count = 1;
  n->info.reach_ip = 0x0500000a;
  std::strcpy(n->password, "secret");
  Collected list;
  QueueSetConfigOps(list, 0, *n, {4, 16}, *o);
  EXPECT_EQ(list.ops[1].code, op::kSetIp);
  EXPECT_EQ(list.ops[2].code, op::kSetPassword);
  const ListedOperation& attach = list.ops[list.ops.size() - 2];
  EXPECT_EQ(attach.arg1, 0x0500000a);
  EXPECT_EQ(attach.text, std::optional<std::string>("secret"));
}

TEST(ThroughputTest, ACounterResetTakesTheNewValueAsTheDelta) {
  MonitorFigures m{};
  m.counters[0][2] = 1000;
  UpdateThroughput(m, 1, 1, 1000);
  m.counters[0][2] = 100;  // the device began counting again
  UpdateThroughput(m, 1, 1, 2000);
  EXPECT_FLOAT_EQ(m.current_rate_a[0], 100.0f);
}

// The first sample gives zero rates; then averages run from the start
// tick and current rates from the previous one; a port read updates only
// its own port; no elapsed time gives 0, not a division by zero.
TEST(ThroughputTest, RatesFromTheStartAndThePreviousSample) {
  MonitorFigures m{};
  m.port_tick_start = m.port_tick_last = 1000;
  m.counters[0][2] = 500;
  m.counters[0][3] = 40;
  m.counters[1][2] = 7;
  UpdateThroughput(m, 0, 2, 1000);  // first sample, no time passed
  EXPECT_FLOAT_EQ(m.average_rate_a[0], 0.0f);
  EXPECT_FLOAT_EQ(m.current_rate_a[0], 0.0f);
  EXPECT_EQ(m.port_samples[1], 1u);
  m.counters[0][2] = 1500;
  m.counters[0][3] = 240;
  UpdateThroughput(m, 1, 2, 3000);
  EXPECT_EQ(m.total_a[0], 1000u);
  EXPECT_EQ(m.total_b[0], 200u);
  EXPECT_FLOAT_EQ(m.average_rate_a[0], 500.0f);  // 1000 bytes in 2 s
  EXPECT_FLOAT_EQ(m.current_rate_b[0], 100.0f);  // 200 bytes in 2 s
  EXPECT_EQ(m.port_samples[1], 1u);              // port 2 untouched
  m.counters[0][2] = 2500;
  UpdateThroughput(m, 1, 2, 4000);
  EXPECT_FLOAT_EQ(m.average_rate_a[0], 2000.0f / 3.0f);
  EXPECT_FLOAT_EQ(m.current_rate_a[0], 1000.0f);
}

}  // namespace
}  // namespace lv::core
