// The device event log view's logic: the rows of 64-byte entries (event
// names, dates that are no dates), their compare handler, and the Connect
// and Clear flows with a scripted dialog, job window and boxes.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "lvadmin/core/jobs/op_codes.h"
#include "lvadmin/ui/presenters/device_log.h"
#include "tests/ui/device_lists.h"
#include "tests/ui/fake_add_devices.h"
#include "tests/ui/fake_jobs.h"
#include "tests/ui/fake_services.h"
#include "tests/ui/job_windows.h"
#include "tests/ui/test_devices.h"

namespace lv::ui {
namespace {

// Builds one zero-filled entry of kLogEntryBytes bytes: the year in bytes 0 and 1, low byte first
// (2024 = 0x07E8 gives 0xE8 then 0x07), then month, day, hour and minute, byte 6 as milliseconds
// and byte 7 as the event code; no byte carries seconds.
std::vector<std::uint8_t> Entry(int year, int month, int day, int hour, int minute, int ms, int code) {
  std::vector<std::uint8_t> e(kLogEntryBytes, 0);
  e[0] = static_cast<std::uint8_t>(year);
  e[1] = static_cast<std::uint8_t>(year >> 8);
  e[2] = static_cast<std::uint8_t>(month);
  e[3] = static_cast<std::uint8_t>(day);
  e[4] = static_cast<std::uint8_t>(hour);
  e[5] = static_cast<std::uint8_t>(minute);
  e[6] = static_cast<std::uint8_t>(ms);
  e[7] = static_cast<std::uint8_t>(code);
  return e;
}

// Names are compared exactly, so each spelling here must match DeviceEventName character for
// character; code 0 and codes above 9 (10 and 255 here) all fall back to the same text.
TEST(DeviceLogRows, EventNamesAsWrittenAndUnknownCodes) {
  const std::pair<int, const char*> names[] = {
      {1, "System cold start"}, {2, "System warn start"}, {3, "Console authentication failed"},
      {4, "IP address changed"}, {5, "Password changed"}, {6, "DCD ON->OFF"}, {7, "DCD OFF->ON"},
      {8, "DSR ON->OFF"}, {9, "DSR OFF->ON"}, {0, "Unkown event"}, {10, "Unkown event"}, {255, "Unkown event"}};
  // Streaming the code makes a failure name the code that produced the wrong text.
  for (const auto& [code, name] : names) EXPECT_EQ(DeviceEventName(code), name) << code;
}

// Entries that make no date or no time show their raw numbers; the rows
// after them are still made.
TEST(DeviceLogRows, RowsOfEntriesAndRawNumbersForImpossibleDatesAndTimes) {
  // Six entries are appended back to back, so the buffer holds six times kLogEntryBytes bytes and
  // matches the count passed to BuildDeviceLogRows.
  std::vector<std::uint8_t> log;
  for (const auto& e : {Entry(2024, 3, 1, 8, 5, 200, 1), Entry(2024, 13, 1, 8, 0, 0, 0), Entry(2024, 0, 5, 8, 0, 0, 4),
                        Entry(2023, 2, 29, 24, 0, 0, 2), Entry(2024, 2, 29, 23, 60, 0, 9), Entry(0, 1, 1, 0, 0, 0, 3)}) {
    log.insert(log.end(), e.begin(), e.end());
  }
  const auto rows = BuildDeviceLogRows(log.data(), 6, PlainLogDateTimeTexts());
  ASSERT_EQ(rows.size(), 6u);
  // Columns are row number (from 1), code, date, time and event name. A real date is zero-padded
  // ("2024-03-01"), while month 13, month 0, year 0 and 29 February 2023 keep their raw unpadded
  // numbers ("2024-13-1"). Times stay padded even when out of range ("24:00:00", "23:60:00").
  const std::vector<std::array<std::string, 5>> expected = {
      {"1", "1", "2024-03-01", "08:05:00", "System cold start"},
      {"2", "0", "2024-13-1", "08:00:00", "Unkown event"},
      {"3", "4", "2024-0-5", "08:00:00", "IP address changed"},
      {"4", "2", "2023-2-29", "24:00:00", "System warn start"},
      {"5", "9", "2024-02-29", "23:60:00", "DSR OFF->ON"},
      {"6", "3", "0-1-1", "00:00:00", "Console authentication failed"},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // number counts from 0, while the first cell shows the same position counted from 1.
    EXPECT_EQ(rows[i].number, static_cast<std::int32_t>(i));
    for (int c = 0; c < 5; ++c) EXPECT_EQ(rows[i].cells[c], expected[i][static_cast<std::size_t>(c)]) << i << "," << c;
  }
}

TEST(DeviceLogRows, ByteSixIsPassedAsMilliseconds) {
  const auto e = Entry(2024, 3, 1, 8, 5, 123, 1);
  LogDateTimeTexts texts = PlainLogDateTimeTexts();
  int seen_ms = -1;
  // Replacing the time formatter records the milliseconds it receives; its return value becomes
  // cell 3, and "0" shows that the seconds passed for this entry are 0.
  texts.time = [&](int, int, int s, int ms) {
    seen_ms = ms;
    return std::to_string(s);
  };
  EXPECT_EQ(BuildDeviceLogRows(e.data(), 1, texts)[0].cells[3], "0");
  EXPECT_EQ(seen_ms, 123);
}

TEST(DeviceLogRows, CompareByNumberThenByText) {
  DeviceLogRow a, b;
  a.number = 0;
  b.number = 1;
  a.cells[1] = "4";
  b.cells[1] = "1";
  a.cells[4] = "Same";
  b.cells[4] = "Same";
  // Column 0 orders by number, so 0 against 1 gives -1 and the swapped pair gives 1.
  EXPECT_EQ(CompareDeviceLogRows(a, b, 0), -1);
  EXPECT_EQ(CompareDeviceLogRows(b, a, 0), 1);
  // Other columns compare cell text: "4" against "1" gives 1, and the equal "Same" texts give 0.
  EXPECT_EQ(CompareDeviceLogRows(a, b, 1), 1);
  EXPECT_EQ(CompareDeviceLogRows(a, b, 4), 0);
}

class DeviceLogCommandsTest : public ::testing::Test, public test::RunningJobWindows, public test::DeviceLists {
 protected:
  // jobs.finish_with is set before each test; jobs.results, keyed by device and op code, sets the
  // result of a single job.
  void SetUp() override { jobs.finish_with = 1; }

  // Sets a log device without going through Connect, then drops the jobs recorded so far, so that
  // Codes() later holds only what Clear sends.
  void ChooseLogDevice() {
    pos = list.FindOrAddDevice(test::Device("127.0.1.1", 1)).pos;
    list.SetLogDevice(list.Records().InfoAt(pos));
    jobs.jobs.clear();
  }

  test::FakeJobs jobs;
  core::TDsMessage log{core::ProcessTexts()};
  test::ScriptedBoxes boxes;
  test::FakeAddDevices add;
  int fills = 0;
  core::DevicePos pos = -1;
  // Members are built in declaration order, so commands must stay after everything it references;
  // the lambda counts each refill of the view in fills.
  DeviceLogCommands commands{DeviceLogServices{list, jobs, core::ProcessTexts(), log, add, *this, boxes,
                                               [this] { ++fills; }}};
};

// Expected texts come from the same text tables the code uses, so these tests do not depend on
// exact wording.
std::string Err(int n) { return core::ProcessTexts().GetErrorMessageText(n); }
std::string Misc(int n) { return core::ProcessTexts().GetMiscMessageText(n); }

TEST_F(DeviceLogCommandsTest, ConnectPicksOneDeviceReadsItsLogAndFills) {
  const core::DevicePos device = list.FindOrAddDevice(test::Device("127.0.1.1", 1)).pos;
  // The scripted answer ticks only this device and presses OK in the add-devices dialog.
  add.answer = test::TickAndOk(list, com, boxes, {device});
  commands.Connect();
  ASSERT_EQ(add.calls.size(), 1u);
  EXPECT_EQ(add.calls[0].mode, AddDevicesMode::kLogDevice);
  EXPECT_EQ(list.LogDevice(), device);
  // Each Connect sends login, read log and logout, in that order, all to the chosen device.
  EXPECT_EQ(jobs.Codes(), (std::vector<std::uint32_t>{core::op::kLogin, core::op::kReadLog, core::op::kLogout}));
  for (const auto& job : jobs.jobs) {
    EXPECT_EQ(job->pos, device);
    EXPECT_FALSE(job->text.has_value());  // the record's own password
  }
  EXPECT_EQ(fills, 1);
  EXPECT_TRUE(boxes.shown.empty());
}

// With no scripted answer, the dialog returns without a device, so no job window opens and Clear
// stays disabled.
TEST_F(DeviceLogCommandsTest, ConnectCancelledInTheDialogDoesNothing) {
  commands.Connect();
  EXPECT_EQ(job_windows, 0);
  EXPECT_EQ(fills, 0);
  EXPECT_FALSE(commands.ClearEnabled());
}

TEST_F(DeviceLogCommandsTest, ConnectFailureAndCancelKeepTheViewAndSaySo) {
  const core::DevicePos device = list.FindOrAddDevice(test::Device("127.0.1.1", 1)).pos;
  add.answer = test::TickAndOk(list, com, boxes, {device});
  // A read result of -2 makes Connect show the kErrLoadLog error box and leaves the view unfilled.
  jobs.results[{device, core::op::kReadLog}] = -2;
  commands.Connect();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, BoxKind::kError);
  EXPECT_EQ(boxes.shown[0].text, Err(kErrLoadLog));
  // Cancelling the job window turns the second Connect's outcome into an information box with
  // kErrProcessAbort, again without a refill.
  cancel_every_window = true;
  commands.Connect();
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1].kind, BoxKind::kInformation);
  EXPECT_EQ(boxes.shown[1].text, Err(kErrProcessAbort));
  EXPECT_EQ(fills, 0);
}

TEST_F(DeviceLogCommandsTest, ClearWithoutALogDeviceIsDisabledAndDoesNothing) {
  EXPECT_FALSE(commands.ClearEnabled());
  commands.Clear();
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(job_windows, 0);
}

TEST_F(DeviceLogCommandsTest, CancelInTheQuestionSendsNothing) {
  ChooseLogDevice();
  EXPECT_TRUE(commands.ClearEnabled());
  // Declining the question stops Clear before any job or job window.
  boxes.agree = false;
  commands.Clear();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, Misc(kMiscAskClearLog));
  EXPECT_EQ(job_windows, 0);
  EXPECT_TRUE(jobs.jobs.empty());
  EXPECT_EQ(fills, 0);
}

TEST_F(DeviceLogCommandsTest, ASuccessfulClearEmptiesTheShownLogAndSaysSo) {
  ChooseLogDevice();
  list.Records().At(pos)->runtime.log->length = 3;  // what the last Connect read
  commands.Clear();
  // Clear sends the same login and logout around kClearLog, and on success sets the stored log
  // length to 0 before the one refill.
  EXPECT_EQ(jobs.Codes(), (std::vector<std::uint32_t>{core::op::kLogin, core::op::kClearLog, core::op::kLogout}));
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1].kind, BoxKind::kError);  // 113 has always carried the error icon
  EXPECT_EQ(boxes.shown[1].text, Misc(kMiscClearLogOk));
  EXPECT_EQ(list.Records().At(pos)->runtime.log->length, 0u);
  EXPECT_EQ(fills, 1);
}

// A failed clear is said (219); a cancelled one is not.
TEST_F(DeviceLogCommandsTest, AFailedClearSays219AndACancelledOneNothing) {
  ChooseLogDevice();
  list.Records().At(pos)->runtime.log->length = 3;
  // A clear result of -1 gives the kErrClearLog error box after the question.
  jobs.results[{pos, core::op::kClearLog}] = -1;
  commands.Clear();
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1].kind, BoxKind::kError);
  EXPECT_EQ(boxes.shown[1].text, Err(kErrClearLog));
  EXPECT_EQ(list.Records().At(pos)->runtime.log->length, 3u);  // the log read before stays shown
  boxes.shown.clear();
  cancel_every_window = true;
  commands.Clear();
  ASSERT_EQ(boxes.shown.size(), 1u);  // only the question
  // Across the failed clear and the cancelled clear, the view was refilled exactly once.
  EXPECT_EQ(fills, 1);
}

}  // namespace
}  // namespace lv::ui
