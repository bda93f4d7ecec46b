// The upgrade status window's logic: state texts by progress phase, failure
// texts by result, "OK" after the last job, the end only when every device
// has finished, and closing releases and cancels.
#include <gtest/gtest.h>

#include <map>

#include "lvadmin/core/jobs/op_codes.h"
#include "lvadmin/ui/presenters/upgrade_status.h"
#include "tests/ui/fake_jobs.h"

namespace lv::ui {
namespace {

struct ProgressCase {
  DeviceProgress progress;
  const char* text;
};

TEST(UpgradeStatusTexts, ProgressPhasesAndTheWebPrefix) {
  const std::int32_t web = static_cast<std::int32_t>(core::op::kUpgradeWeb);
  const std::int32_t kernel = static_cast<std::int32_t>(core::op::kUpgrade);
  const ProgressCase cases[] = {
      {{kernel, 0, 0}, "Waiting"},
      {{kernel, 20, 35}, "Transmit - 35%"},
      {{kernel, 40, 80}, "Write Flash - 80%"},
      {{kernel, 7, 10}, "Processing.."},
      {{web, 20, 5}, "(web)Transmit - 5%"},
      {{web, 0, 0}, "(web)Waiting"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgressText(c.progress), c.text);
}

TEST(UpgradeStatusTexts, FailureTextsByResult) {
  const std::map<std::int32_t, std::string> cases = {
      {-9, "File Format Error"}, {-7, "File Length Error"}, {-6, "Open File Error"},
      {-4, "User Break"},        {-3, "Connection Fail"},   {-2, "Timeout Error"},
      {-5, "Error -5"},          {0, "Error 0"}};
  for (const auto& [result, text] : cases) EXPECT_EQ(FailureText(result), text) << result;
}

class UpgradeStatusTest : public ::testing::Test {
 protected:
  // Four submitted jobs for the device, as the upgrade commands queue them.
  std::vector<core::JobPtr> Submit(core::DevicePos pos) {
    std::vector<core::JobPtr> out;
    for (std::uint32_t code : {0x80000001u, 0x11u, core::op::kUpgrade, 0x800000f1u}) {
      out.push_back(jobs.EnqueueJob(pos, code, 0, 0, false, std::nullopt));
    }
    return out;
  }
  test::FakeJobs jobs;
  std::map<core::DevicePos, DeviceProgress> progress;
  UpgradeStatus status{jobs, core::ProcessTexts(), [this](core::DevicePos pos) { return progress[pos]; }};
};

TEST_F(UpgradeStatusTest, FirstJobFailingFinishesOnlyThatDevice) {
  const auto a = Submit(4);
  const auto b = Submit(7);
  status.AddDevice(4, a);
  status.AddDevice(7, b);
  progress[7] = {static_cast<std::int32_t>(core::op::kUpgrade), 20, 42};
  a[0]->Finish(-6);
  EXPECT_FALSE(status.Tick());
  EXPECT_EQ(status.StatusTexts()[0], "Open File Error");
  EXPECT_EQ(status.StatusTexts()[1], "Transmit - 42%");
  b[0]->Finish(1);
  b[1]->Finish(1);
  b[2]->Finish(1);
  EXPECT_FALSE(status.Tick());  // the logout still runs
  b[3]->Finish(1);
  EXPECT_TRUE(status.Tick());
  EXPECT_EQ(status.StatusTexts()[1], "OK");
  EXPECT_FALSE(status.AllSucceeded());
}

// A login the device refuses used to show "Error -1"; the row says what to
// do next. A login the device does not answer keeps its own text.
TEST_F(UpgradeStatusTest, ARefusedLoginSaysToUnlockFirst) {
  const auto a = Submit(4);
  const auto b = Submit(7);
  status.AddDevice(4, a);
  status.AddDevice(7, b);
  a[0]->Finish(-1);
  b[0]->Finish(-2);
  EXPECT_TRUE(status.Tick());
  EXPECT_EQ(status.StatusTexts()[0], "Target is password protected. Please [Unlock] first.");
  EXPECT_EQ(status.StatusTexts()[1], "Timeout Error");
}

TEST_F(UpgradeStatusTest, NoDevicesFinishesAtOnce) {
  EXPECT_TRUE(status.Tick());
  EXPECT_TRUE(status.AllSucceeded());
}

TEST_F(UpgradeStatusTest, CloseReleasesEveryJobAndCancelsEveryDevice) {
  const auto a = Submit(2);
  const auto b = Submit(3);
  status.AddDevice(2, a);
  status.AddDevice(3, b);
  a[0]->Finish(1);
  status.Tick();
  status.Close();
  EXPECT_EQ(jobs.cancelled, (std::vector<core::DevicePos>{2, 3}));
  for (const auto& job : jobs.jobs) {
    EXPECT_TRUE(job->Released());
    EXPECT_TRUE(job->Done());  // the fake ends cancelled jobs with -4
  }
  EXPECT_EQ(status.DeviceCount(), 0u);
  status.Close();  // once only
  EXPECT_EQ(jobs.cancelled.size(), 2u);
}

}  // namespace
}  // namespace lv::ui

namespace lv::ui {
namespace {

// A job the queue refused (it has shut down) never runs: the device failed.
TEST_F(UpgradeStatusTest, ARefusedJobIsAFailureNotASuccess) {
  jobs.refuse = true;
  status.AddDevice(3, Submit(3));
  EXPECT_TRUE(status.Tick());
  EXPECT_EQ(status.StatusTexts()[0], "Error -1");
  EXPECT_FALSE(status.AllSucceeded());
  status.Close();
  ASSERT_EQ(status.Outcomes().size(), 1u);
  EXPECT_FALSE(status.Outcomes()[0].succeeded);
}

TEST_F(UpgradeStatusTest, OutcomesAtCloseFollowEachDevicesJobs) {
  const auto done = Submit(1);
  const auto running = Submit(2);
  for (const auto& job : done) job->Finish(1);
  running[0]->Finish(1);
  status.AddDevice(1, done);
  status.AddDevice(2, running);
  EXPECT_FALSE(status.Tick());
  status.Close();
  ASSERT_EQ(status.Outcomes().size(), 2u);
  EXPECT_EQ(status.Outcomes()[0].pos, 1);
  EXPECT_TRUE(status.Outcomes()[0].succeeded);
  EXPECT_FALSE(status.Outcomes()[1].succeeded);  // cancelled by the close
  status.Close();  // once
  EXPECT_EQ(status.Outcomes().size(), 2u);
}

}  // namespace
}  // namespace lv::ui
