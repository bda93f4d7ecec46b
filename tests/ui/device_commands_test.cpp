// The Configuration commands' flows with scripted windows, boxes and jobs.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>

#include "tests/ui/device_commands_fixture.h"

namespace lv::ui {
namespace {

using test::Device;

// Job windows run to their end with every job finished at once.
class DeviceCommandsTest : public test::DeviceCommandsFixture {
 protected:
  // Each scripted job finishes with result 1 unless jobs.results overrides it for a given device
  // and operation.
  void SetUp() override { jobs.finish_with = 1; }
};

// Three devices found at one address each get a kernel-info job; the duplicate address brings one
// warning box and one log entry, and the view is refreshed once.
TEST_F(DeviceCommandsTest, BroadcastSearchReadsKernelInfoMergesLogsAndWarnsOnceForDuplicates) {
  log.SetEnabled(true);
  to_find = {Device("127.0.1.1", 1), Device("127.0.1.1", 2), Device("127.0.1.1", 3)};
  commands.BroadcastSearch();
  // A broadcast search targets the all-ones address.
  EXPECT_EQ(searched, (std::vector<std::uint32_t>{0xFFFFFFFFu}));
  ASSERT_EQ(jobs.jobs.size(), 3u);
  for (const auto& job : jobs.jobs) EXPECT_EQ(job->code, core::op::kGetKernelInfo);
  EXPECT_EQ(list.ManagedCount(), 3u);
  EXPECT_EQ(log.QueueLength(), 1u);  // "Found Lorvane Module(s):" 3
  ASSERT_EQ(boxes.shown.size(), 1u);  // 231 once, though three pairs share it
  EXPECT_EQ(boxes.shown[0].kind, BoxKind::kWarning);
  EXPECT_EQ(refreshes, 1);
}

// A dialog's Rescan keeps the managed list whole (the broadcast search
// drops the devices it does not keep, so the results must be merged
// again) and leaves the warning to the dialog.
TEST_F(DeviceCommandsTest, RescanRunsTheBroadcastRoadWithoutItsWarning) {
  to_find = {Device("127.0.1.1", 1), Device("127.0.1.1", 2)};
  commands.BroadcastSearch();
  // Boxes and jobs from the first search are cleared, so the checks below count only what the
  // rescan does.
  boxes.shown.clear();
  jobs.jobs.clear();
  commands.RescanDevices();
  EXPECT_EQ(searched, (std::vector<std::uint32_t>{0xFFFFFFFFu, 0xFFFFFFFFu}));
  EXPECT_EQ(jobs.jobs.size(), 2u);  // kernel information read again
  EXPECT_EQ(list.ManagedCount(), 2u);
  EXPECT_TRUE(boxes.shown.empty());
  // The refresh count adds up over both searches.
  EXPECT_EQ(refreshes, 2);
}

// Even with no device found, the view is still refreshed once.
TEST_F(DeviceCommandsTest, BroadcastSearchFindingNothingOpensNoJobWindowNoBoxNoEntry) {
  log.SetEnabled(true);
  commands.BroadcastSearch();
  EXPECT_EQ(job_windows, 0);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(log.QueueLength(), 0u);
  EXPECT_EQ(refreshes, 1);
}

// The typed address becomes the search target through inet_addr; the first search finds nothing
// and shows the not-found box.
TEST_F(DeviceCommandsTest, SearchByIpNotFoundTellsAndKeepsFound) {
  ip_answer = "127.0.1.5";
  commands.SearchByIp();
  EXPECT_EQ(searched, (std::vector<std::uint32_t>{inet_addr("127.0.1.5")}));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Specified Lorvane Module not Found.");
  to_find = {Device("127.0.1.5", 5)};
  commands.SearchByIp();
  ASSERT_EQ(list.ManagedCount(), 1u);
  // A device found by address search is marked kKept.
  EXPECT_TRUE(list.ManagedDevice(0)->HasState(core::kKept));
}

TEST_F(DeviceCommandsTest, SearchByIpReadsLeadingZerosAsDecimal) {
  ip_answer = "127.000.001.010";
  commands.SearchByIp();
  EXPECT_EQ(searched, (std::vector<std::uint32_t>{inet_addr("127.0.1.10")}));
}

// Two selected rows give the one-device refusal and no job; one row gives a locate-on job (arg1 1)
// before the window and a locate-off job (arg1 0) after it.
TEST_F(DeviceCommandsTest, LocateRefusesTwoRowsAndSendsTheLocateOffAfterTheWindow) {
  to_find = {Device("127.0.1.1", 1), Device("127.0.1.2", 2)};
  commands.BroadcastSearch();
  jobs.jobs.clear();
  // ManagedIndexAt turns a managed row into the device position that the commands use.
  selected = {list.ManagedIndexAt(0), list.ManagedIndexAt(1)};
  commands.Locate();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "This function only supports one Lorvane selected each time.");
  selected.pop_back();
  commands.Locate();
  ASSERT_EQ(jobs.jobs.size(), 2u);
  EXPECT_EQ(jobs.jobs[0]->code, core::op::kLocate);
  EXPECT_EQ(jobs.jobs[0]->arg1, 1);
  EXPECT_EQ(jobs.jobs[1]->code, core::op::kLocate);
  EXPECT_EQ(jobs.jobs[1]->arg1, 0);
  EXPECT_EQ(located, selected);
}

TEST_F(DeviceCommandsTest, LocateFailureShows217AndNoLocateWindow) {
  to_find = {Device("127.0.1.1", 1)};
  commands.BroadcastSearch();
  selected = {list.ManagedIndexAt(0)};
  // A result of -2 for the locate job counts as a failure, so the failure box appears and
  // ShowLocate is never called.
  jobs.results[{selected[0], core::op::kLocate}] = -2;
  commands.Locate();
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_EQ(boxes.shown.back().text, "Locate Lorvane Module failed.");
  EXPECT_TRUE(located.empty());
}

TEST_F(DeviceCommandsTest, UnlockWithOneWrongPasswordLogsOkAndFailAndShows203) {
  log.SetEnabled(true);
  to_find = {Device("127.0.1.1", 1), Device("127.0.1.2", 2)};
  commands.BroadcastSearch();
  (void)log.QueueLength();
  // The count is taken after the search, so only the unlock's log entries are compared.
  const std::size_t before = log.QueueLength();
  jobs.jobs.clear();
  selected = {list.ManagedIndexAt(0), list.ManagedIndexAt(1)};
  // Only the second device's login fails; the first logs in with the scripted result 1.
  jobs.results[{selected[1], core::op::kLogin}] = -1;
  password_answer = "secret";
  commands.Unlock();
  ASSERT_GE(jobs.jobs.size(), 2u);
  // The typed password goes to the login job as its text.
  EXPECT_EQ(jobs.jobs[0]->text, std::optional<std::string>("secret"));
  // 1017 for the failing device, then one Ok and one Fail entry.
  EXPECT_EQ(log.QueueLength() - before, 3u);
  // The box says what to do next: the password was refused.
  EXPECT_EQ(boxes.shown.back().text,
            "Unlock Fail.\nThe Lorvane refused the password: [Unlock] again with the Lorvane's password.");
  EXPECT_EQ(boxes.shown.back().kind, BoxKind::kError);
}

// With no password answer the password prompt counts as cancelled, so no job is queued and no box
// appears.
TEST_F(DeviceCommandsTest, UnlockCancelledAtThePasswordDoesNothing) {
  selected = {0};
  commands.Unlock();
  EXPECT_TRUE(jobs.jobs.empty());
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(DeviceCommandsTest, LockedDeviceIsRefusedWith211) {
  to_find = {Device("127.0.1.1", 1)};
  commands.BroadcastSearch();
  // Setting kernel-info byte 12 to 1 is enough for CheckNotLocked to refuse with the Unlock hint.
  list.ManagedDevice(0)->settings.kernel_info[12] = 1;
  EXPECT_FALSE(commands.CheckNotLocked({list.ManagedIndexAt(0)}));
  EXPECT_EQ(boxes.shown.back().text, "Target is password protected. Please [Unlock] first.");
}

// The URL is the device's dotted address with an http scheme.
TEST_F(DeviceCommandsTest, WebConsoleOpensTheDottedAddress) {
  to_find = {Device("10.1.2.3", 1)};
  commands.BroadcastSearch();
  selected = {list.ManagedIndexAt(0)};
  commands.WebConsole();
  EXPECT_EQ(urls.opened, (std::vector<std::string>{"http://10.1.2.3"}));
}

}  // namespace
}  // namespace lv::ui
