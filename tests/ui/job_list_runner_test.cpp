// The job-list window's logic against a scripted queue.
#include <gtest/gtest.h>

#include "lvadmin/ui/presenters/job_list_runner.h"
#include "tests/ui/fake_jobs.h"
#include "tests/ui/job_windows.h"

namespace lv::ui {
namespace {

using test::FakeJobs;

struct Logged {
  int number;
  core::DevicePos pos;
};

class JobListRunnerTest : public ::testing::Test {
 protected:
  JobListRunner::FailureLog Logger() {
    return [this](int number, core::DevicePos pos) { logged.push_back({number, pos}); };
  }
  // Ticks until the window ends; at most 100 ticks.
  int RunToEnd(JobListRunner& runner) { return test::TickToEnd(runner).value_or(-1); }
  FakeJobs jobs;
  std::vector<Logged> logged;
};

TEST_F(JobListRunnerTest, SubmitAllRunsTheOtherDeviceWhenOneFails) {
  jobs.results[{1, 0x10}] = -2;  // device 1's first operation times out
  JobListRunner runner(jobs, JobListRunner::kSubmitAll, Logger());
  runner.AddServer(1);
  runner.AddServer(2);
  runner.AddCommand(1, 0x10, 0, 0, true);
  runner.AddCommand(1, 0x11, 0, 0, true);
  runner.AddCommand(2, 0x10, 0, 0, true);
  runner.AddCommand(2, 0x11, 0, 0, true);
  runner.Start();
  ASSERT_EQ(jobs.jobs.size(), 4u);  // everything submitted at show
  EXPECT_FALSE(runner.Tick().has_value());
  EXPECT_EQ(runner.StepText(), "2 / 4 , 50%");  // device 1's rest was cancelled
  EXPECT_EQ(jobs.jobs[1]->Result(), core::op::kCancelled);
  jobs.FinishAll(1);
  EXPECT_EQ(RunToEnd(runner), kResultFailed);
  EXPECT_EQ(runner.ServerResult(2), 1);
  EXPECT_EQ(runner.ServerResult(1), core::op::kCancelled);
  ASSERT_EQ(logged.size(), 1u);  // -4 is not a failure
  EXPECT_EQ(logged[0].number, kMsgProcessFail);
  EXPECT_EQ(logged[0].pos, 1);
  for (const auto& job : jobs.jobs) EXPECT_TRUE(job->Released());
}

TEST_F(JobListRunnerTest, OnlyCancelledResultsEndAsSuccess) {
  jobs.results[{3, 0x16}] = core::op::kCancelled;
  JobListRunner runner(jobs, JobListRunner::kSubmitAll, Logger());
  runner.AddServer(3);
  runner.AddCommand(3, 0x16, 0, 0, true);
  runner.Start();
  EXPECT_EQ(RunToEnd(runner), kResultSucceeded);
  EXPECT_EQ(runner.StepText(), "1 / 1 , 100%");
  EXPECT_TRUE(logged.empty());
}

TEST_F(JobListRunnerTest, EmptyWindowEndsWithoutDividingByZero) {
  JobListRunner runner(jobs, JobListRunner::kSubmitAll, Logger());
  runner.Start();
  EXPECT_EQ(runner.StepText(), "0 / 0");
  EXPECT_EQ(runner.Tick(), kResultSucceeded);
}

// Once the queue has shut down (a stop signal closed the program while the
// window was open) it gives no job: each refused operation ends at once as
// a failure, in both modes, and the window ends.
TEST_F(JobListRunnerTest, OperationsTheQueueRefusesEndTheWindowAsFailed) {
  for (auto mode : {JobListRunner::kOneAtATime, JobListRunner::kSubmitAll}) {
    SCOPED_TRACE(mode);
    FakeJobs refusing;
    refusing.refuse = true;
    logged.clear();
    JobListRunner runner(refusing, mode, Logger());
    runner.AddServer(1);
    runner.AddCommand(1, 0x10, 0, 0, true);
    runner.AddCommand(1, 0x11, 0, 0, false);  // runs after a failure in mode 0
    runner.Start();
    int ticks = 0;
    std::optional<int> end;
    while (!end && ticks < 10) end = runner.Tick(), ++ticks;
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(*end, kResultFailed);
    EXPECT_EQ(runner.ServerResult(1), kRefusedResult);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].number, mode == JobListRunner::kSubmitAll ? kMsgProcessFail : kMsgLoadConfigFail);
  }
}

TEST_F(JobListRunnerTest, AddCommandWithoutServerAddsNothing) {
  JobListRunner runner(jobs, JobListRunner::kSubmitAll, Logger());
  EXPECT_FALSE(runner.AddCommand(5, 0x02, 1, 0, true));
  EXPECT_EQ(runner.ServerResult(5), -1);
  EXPECT_EQ(runner.Total(), 0);
}

TEST_F(JobListRunnerTest, OneAtATimeDropsSkipMarkedOperationsOfEveryDeviceAfterAFailure) {
  jobs.results[{1, core::op::kLogin}] = -1;
  JobListRunner runner(jobs, JobListRunner::kOneAtATime, Logger());
  runner.AddServer(1);
  runner.AddServer(2);
  runner.AddCommand(1, core::op::kLogin, 0, 0, true, std::string("bad"));
  runner.AddCommand(1, core::op::kLogout, 0, 0, true);
  runner.AddCommand(2, 0x10, 0, 0, true);
  runner.AddCommand(2, 0x11, 0, 0, false);  // no skip mark: still runs
  runner.AddCommand(2, 0x19, 0, 0, true);
  runner.Start();
  EXPECT_TRUE(jobs.jobs.empty());  // mode 0 submits from the first tick on
  EXPECT_FALSE(runner.Tick().has_value());
  ASSERT_EQ(jobs.jobs.size(), 2u);  // one operation of each device
  EXPECT_EQ(jobs.jobs[0]->text, std::optional<std::string>("bad"));
  EXPECT_FALSE(runner.Tick().has_value());  // login failed; device 2 still waits
  jobs.FinishAll(1);
  jobs.finish_with = 1;
  const int end = RunToEnd(runner);
  EXPECT_EQ(end, kResultFailed);
  std::vector<std::uint32_t> codes;
  for (const auto& job : jobs.jobs) codes.push_back(job->code);
  EXPECT_EQ(codes, (std::vector<std::uint32_t>{core::op::kLogin, 0x10, 0x11}));
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].number, kMsgLoadConfigFail);
}

TEST_F(JobListRunnerTest, TeardownReleasesSubmittedJobsAndCancelsEveryDevice) {
  {
    JobListRunner runner(jobs, JobListRunner::kSubmitAll, Logger());
    runner.AddServer(7);
    runner.AddServer(8);
    runner.AddCommand(7, 0x16, 0, 0, true);
    runner.AddCommand(8, 0x16, 0, 0, true);
    runner.Start();
    EXPECT_FALSE(runner.Tick().has_value());  // nothing finished: Cancel pressed now
  }
  EXPECT_EQ(jobs.cancelled, (std::vector<core::DevicePos>{7, 8}));
  for (const auto& job : jobs.jobs) EXPECT_TRUE(job->Released());
}

// Configure right after a write: the device restarts and does not answer
// (-2). Its read is not a failure while the restart lasts: the window says
// the device is restarting, tries its first operation again after a pause
// and, once the device answers, runs the others. Before, the first -2
// ended the window with "Load Configuration Fail.".
TEST_F(JobListRunnerTest, ARestartingDeviceIsWaitedForAndItsReadTriedAgain) {
  for (auto mode : {JobListRunner::kSubmitAll, JobListRunner::kOneAtATime}) {
    SCOPED_TRACE(mode == JobListRunner::kSubmitAll ? "submit all" : "one at a time");
    FakeJobs q;
    std::uint32_t now = 1000;
    JobListRunner runner(q, mode, Logger());
    runner.SetClock([&now] { return now; });
    runner.AddServer(3);
    runner.AddCommand(3, 0x10, 0, 0, true);
    runner.AddCommand(3, 0x11, 0, 0, true);
    q.restarting = {3};
    runner.Start();
    // A restarting device is tried with one operation (mode 1 too).
    EXPECT_TRUE(q.jobs.empty());
    EXPECT_FALSE(runner.Tick());
    ASSERT_EQ(q.Codes(), std::vector<std::uint32_t>{0x10});
    // Still away: not a failure; the next try comes after the pause.
    q.jobs.back()->Finish(-2);
    EXPECT_FALSE(runner.Tick());
    EXPECT_EQ(runner.WaitingForRestart(), std::vector<core::DevicePos>{3});
    EXPECT_FALSE(runner.Tick());
    EXPECT_EQ(q.Codes(), std::vector<std::uint32_t>{0x10});
    now += 5000;
    EXPECT_FALSE(runner.Tick());
    ASSERT_EQ(q.Codes(), (std::vector<std::uint32_t>{0x10, 0x10}));
    // It answers: the others follow and the window ends well.
    q.restarting.clear();
    q.jobs.back()->Finish(1);
    EXPECT_FALSE(runner.Tick());
    EXPECT_TRUE(runner.WaitingForRestart().empty());
    ASSERT_EQ(q.Codes(), (std::vector<std::uint32_t>{0x10, 0x10, 0x11}));
    q.jobs.back()->Finish(1);
    EXPECT_EQ(RunToEnd(runner), kResultSucceeded);
    EXPECT_TRUE(logged.empty());
  }
}

TEST_F(JobListRunnerTest, ADeviceNotBackWithinItsRestartTimeFails) {
  std::uint32_t now = 0;
  JobListRunner runner(jobs, JobListRunner::kSubmitAll, Logger());
  runner.SetClock([&now] { return now; });
  runner.AddServer(3);
  runner.AddCommand(3, 0x10, 0, 0, true);
  runner.AddCommand(3, 0x11, 0, 0, true);
  runner.Start();
  ASSERT_EQ(jobs.jobs.size(), 2u);  // not restarting at the start
  // It goes away (a restart): the queued job is taken back, the first tried again.
  jobs.restarting = {3};
  jobs.jobs[0]->Finish(-3);
  EXPECT_FALSE(runner.Tick());
  EXPECT_EQ(jobs.cancelled, std::vector<core::DevicePos>{3});
  EXPECT_TRUE(jobs.jobs[1]->Released());
  now += 5000;
  EXPECT_FALSE(runner.Tick());
  ASSERT_EQ(jobs.Codes(), (std::vector<std::uint32_t>{0x10, 0x11, 0x10}));
  // Its restart time passes without an answer: now it is a failure.
  jobs.restarting.clear();
  jobs.jobs.back()->Finish(-2);
  EXPECT_EQ(RunToEnd(runner), kResultFailed);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(jobs.Codes(), (std::vector<std::uint32_t>{0x10, 0x11, 0x10}));
}

}  // namespace
}  // namespace lv::ui
