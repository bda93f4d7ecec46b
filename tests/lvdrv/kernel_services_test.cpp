// The kernel-services layer the driver stands on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "lvdrv/kernel/error_log.h"
#include "lvdrv/kernel/irp.h"
#include "lvdrv/kernel/registry_query.h"
#include "lvdrv/kernel/sync.h"
#include "lvdrv/kernel/timer.h"
#include "lvdrv/config/config.h"
#include "platform/os/store_paths.h"
#include "platform/registry/registry.h"
#include "tests/lvdrv/driver_fixture.h"

namespace lvdrvtest {
namespace {

using namespace lvdrv::kernel;
using std::chrono::milliseconds;

// Complete reports whether this call was the one that completed the request; the routine set
// beforehand runs from that completion and sees its status.
TEST(IrpTest, CompletesExactlyOnce) {
  auto irp = Irp::Make(IrpMajor::kDeviceControl, 0x1B2190);
  irp->output = {1, 2, 3};
  int completions = 0;
  irp->SetCompletionRoutine([&](Irp& done) {
    ++completions;
    EXPECT_EQ(STATUS_SUCCESS, done.status());
  });
  // The information of 99 is cut to the 3 bytes the output holds, as the check of information()
  // below shows.
  EXPECT_TRUE(irp->Complete(STATUS_SUCCESS, 99));  // more than the output holds
  // A second completion is refused: the status stays STATUS_SUCCESS, the routine does not run
  // again and information stays 3.
  EXPECT_FALSE(irp->Complete(STATUS_CANCELLED, 1));
  EXPECT_EQ(1, completions);
  EXPECT_EQ(STATUS_SUCCESS, irp->status());
  EXPECT_EQ(3u, irp->information());
}

// A parked request races its cancel against the owner: exactly one of
// them completes it, whichever takes the cancel routine.
TEST(IrpTest, CancelAndOwnerNeverBothComplete) {
  // Two hundred rounds let the cancel on the other thread land both before and after the owner
  // clears the routine, so both orders of the race are tried.
  for (int round = 0; round < 200; ++round) {
    auto irp = Irp::Make(IrpMajor::kRead);
    std::atomic<int> completions{0};
    irp->SetCompletionRoutine([&](Irp&) { completions.fetch_add(1); });
    ASSERT_TRUE(irp->SetCancelRoutine([](const IrpPtr& cancelled) { cancelled->Complete(STATUS_CANCELLED); }));
    std::thread canceller([&] { irp->Cancel(); });
    // The owner completes only when it took the routine back; if the cancel got it first, the
    // routine's STATUS_CANCELLED completion is the one that counts.
    if (irp->ClearCancelRoutine()) irp->Complete(STATUS_SUCCESS, 0);
    canceller.join();
    EXPECT_TRUE(irp->IsComplete());
    EXPECT_EQ(1, completions.load());
  }
}

TEST(IrpTest, ARequestCancelledBeforeParkingIsRefusedItsRoutine) {
  auto irp = Irp::Make(IrpMajor::kRead);
  // A cancel with no routine set only marks the request; it does not complete it, as the last
  // check shows.
  irp->Cancel();
  EXPECT_TRUE(irp->IsCancelled());
  // Setting a routine on a request already cancelled fails, so that routine never runs for it.
  EXPECT_FALSE(irp->SetCancelRoutine([](const IrpPtr&) {}));
  EXPECT_FALSE(irp->IsComplete());
}

TEST(SemaphoreTest, WaitsWithALimitAndCountsReleases) {
  Semaphore semaphore;
  // A new semaphore starts with no count, so a limited wait times out after 20 ms.
  EXPECT_FALSE(semaphore.Wait(milliseconds(20)));
  // Two releases allow exactly two waits through; the third, with a zero limit, fails at once.
  semaphore.Release(2);
  EXPECT_TRUE(semaphore.Wait(milliseconds(0)));
  EXPECT_TRUE(semaphore.Wait());
  EXPECT_FALSE(semaphore.Wait(milliseconds(0)));
}

TEST(TimerQueueTest, TimersAndDpcsRunOnTheTimerThreadInDueOrder) {
  TimerQueue queue;
  std::mutex mutex;
  std::vector<int> order;
  std::atomic<int> ran{0};
  auto record = [&](int tag) {
    std::lock_guard lock(mutex);
    order.push_back(tag);
    ran.fetch_add(1);
  };
  Dpc late([&] { record(2); }), early([&] { record(1); }), now([&] { record(0); }), never([&] { record(9); });
  Timer t_late, t_early, t_never;
  // SetTimer returns false for each of these timers because none was set before.
  EXPECT_FALSE(queue.SetTimer(t_late, milliseconds(60), late));
  EXPECT_FALSE(queue.SetTimer(t_early, milliseconds(20), early));
  EXPECT_FALSE(queue.SetTimer(t_never, milliseconds(30), never));
  // Cancelling succeeds only while the timer is set; the second cancel finds nothing to remove.
  EXPECT_TRUE(queue.CancelTimer(t_never));
  EXPECT_FALSE(queue.CancelTimer(t_never));
  EXPECT_TRUE(queue.InsertDpc(now));
  auto start = std::chrono::steady_clock::now();
  // Polls until the three DPCs that should run have run, giving up after two seconds so a fault
  // cannot hang the test.
  while (ran.load() < 3 && std::chrono::steady_clock::now() - start < milliseconds(2000)) {
    std::this_thread::sleep_for(milliseconds(2));
  }
  // Flush before reading the order so no DPC still runs on the timer thread while the vector is
  // checked.
  queue.Flush();
  std::lock_guard lock(mutex);
  // The queued DPC runs first, then the 20 ms and 60 ms timers; the cancelled 30 ms one adds no 9.
  EXPECT_EQ((std::vector<int>{0, 1, 2}), order);
}

TEST(TimerQueueTest, ARemovedDpcDoesNotRun) {
  TimerQueue queue;
  std::atomic<bool> blocked{true}, ran{false};
  // The blocker holds the timer thread, so the next DPC stays queued long enough to be removed.
  Dpc blocker([&] {
    while (blocked.load()) std::this_thread::sleep_for(milliseconds(1));
  });
  Dpc removed([&] { ran.store(true); });
  queue.InsertDpc(blocker);
  std::this_thread::sleep_for(milliseconds(10));
  EXPECT_TRUE(queue.InsertDpc(removed));
  // A DPC already in the queue cannot be inserted twice.
  EXPECT_FALSE(queue.InsertDpc(removed));
  EXPECT_TRUE(queue.RemoveDpc(removed));
  blocked.store(false);
  queue.Flush();
  EXPECT_FALSE(ran.load());
}

// The timer thread sleeps until the earliest timer is due; that timer
// may be cancelled (its entry freed) meanwhile, and a later one still runs.
TEST(TimerQueueTest, ATimerCancelledWhileTheThreadWaitsForItNeverRuns) {
  TimerQueue queue;
  std::atomic<int> ran{0};
  Dpc cancelled([&] { ran.fetch_add(100); }), later([&] { ran.fetch_add(1); });
  Timer t_cancelled, t_later;
  queue.SetTimer(t_cancelled, milliseconds(40), cancelled);
  queue.SetTimer(t_later, milliseconds(80), later);
  // The 10 ms pause lets the thread start waiting for the 40 ms timer before it is cancelled.
  std::this_thread::sleep_for(milliseconds(10));  // the thread waits for the first
  EXPECT_TRUE(queue.CancelTimer(t_cancelled));
  auto start = std::chrono::steady_clock::now();
  while (ran.load() == 0 && std::chrono::steady_clock::now() - start < milliseconds(2000)) {
    std::this_thread::sleep_for(milliseconds(2));
  }
  queue.Flush();
  // A total of 1 shows the cancelled DPC (which adds 100) never ran and the later one ran once.
  EXPECT_EQ(1, ran.load());
}

TEST(ErrorLogTest, WritesCodeAndInsertionToFileAndMemory) {
  ErrorLog log(ErrorLog::DefaultPath());
  ASSERT_TRUE(lv::os::EnsurePrivateDir(lv::os::RunDir()));
  log.Write(0x60070010, "Ver 1.0");
  log.Write(0xE0070007);
  ASSERT_EQ(2u, log.Entries().size());
  EXPECT_EQ(1u, log.Count(0x60070010, "Ver 1.0"));
  std::ifstream file(ErrorLog::DefaultPath());
  std::stringstream text;
  text << file.rdbuf();
  // Each entry ends with the code in hex and, when given, the insertion after a space.
  EXPECT_NE(std::string::npos, text.str().find(" 0x60070010 Ver 1.0\n"));
  EXPECT_NE(std::string::npos, text.str().find(" 0xE0070007\n"));
}

TEST(RegistryQueryTest, DirectValuesTakeDefaultsAndCheckTheirType) {
  const std::string path = std::string("\\Registry\\Machine\\") + ParametersKey();
  DWORD a = 7, b = 7;
  RegistryQueryEntry table[] = {{"Present", false, &a, 1, {}}, {"Absent", false, &b, 5, {}}};
  // Before any value is written the query fails with STATUS_OBJECT_NAME_NOT_FOUND, although
  // neither entry is required.
  EXPECT_EQ(STATUS_OBJECT_NAME_NOT_FOUND, QueryRegistryValues(path, table));
  WriteDword(ParametersKey(), "Present", 42);
  EXPECT_EQ(STATUS_SUCCESS, QueryRegistryValues(path, table));
  EXPECT_EQ(42u, a);
  // Absent takes its default of 5 because it is not required.
  EXPECT_EQ(5u, b);
  WriteBinary(ParametersKey(), "Present", {1, 2, 3, 4, 5});
  // A binary value under a name read as a DWORD fails the whole query.
  EXPECT_EQ(STATUS_OBJECT_TYPE_MISMATCH, QueryRegistryValues(path, table));
  RegistryQueryEntry required[] = {{"Absent", true, &b, 0, {}}};
  EXPECT_EQ(STATUS_OBJECT_NAME_NOT_FOUND, QueryRegistryValues(path, required));
  // A path outside the machine hive is not found.
  EXPECT_EQ(STATUS_OBJECT_NAME_NOT_FOUND, QueryRegistryValues("\\Registry\\User\\x", table));
}

TEST(ConfigQueryRoutineTest, ChecksEachValuesTypeAndSize) {
  lvdrv::ServerValues values;
  std::uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  struct Case {
    const char* name;
    DWORD type;
    DWORD size;
    NTSTATUS expected;
  };
  // DWORD values must be exactly 4 bytes and the binary ones exactly 16; an unknown name gives
  // STATUS_INVALID_PARAMETER.
  const Case cases[] = {
      {"IPAddress", REG_DWORD, 4, STATUS_SUCCESS},        {"IPAddress", REG_BINARY, 4, STATUS_OBJECT_TYPE_MISMATCH},
      {"APID", REG_DWORD, 3, STATUS_OBJECT_TYPE_MISMATCH}, {"HWID", REG_DWORD, 4, STATUS_SUCCESS},
      {"PortFlag", REG_BINARY, 16, STATUS_SUCCESS},        {"PortFlag", REG_BINARY, 15, STATUS_OBJECT_TYPE_MISMATCH},
      {"COMNO", REG_DWORD, 16, STATUS_OBJECT_TYPE_MISMATCH}, {"FIFO", REG_BINARY, 16, STATUS_SUCCESS},
      {"Other", REG_DWORD, 4, STATUS_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, lvdrv::ConfigQueryRoutine(values, c.name, c.type, bytes, c.size)) << c.name << " " << c.size;
  }
  // The four bytes 1, 2, 3, 4 of the accepted IPAddress, read little-endian, give 0x04030201.
  EXPECT_EQ(0x04030201u, values.ip_address);
  EXPECT_EQ(16, values.port_flag[15]);
  // COMNO stays zero because its only case was refused.
  EXPECT_EQ(0, values.comno[0]);
}

}  // namespace
}  // namespace lvdrvtest
