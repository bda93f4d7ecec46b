// Bulk reads against devsim: the device log into a smaller buffer (the
// rest read and dropped), the request and its raw bytes, the progress,
// and a device that goes away in the middle.
#include <gtest/gtest.h>

#include "devsim/session/device_files.h"
#include "upload_fixture.h"

namespace lvtest {
namespace {

using devsim::session::SessionFaultPlan;

Bytes LogOf(int entries) {
  Bytes log;
  for (int i = 0; i < entries; ++i) {
    log = Cat({log, devsim::session::LogEntry(2024, 5, static_cast<std::uint8_t>(i + 1), 12, 30,
                                              static_cast<std::uint8_t>(i % 12 + 1), "event")});
  }
  return log;
}

TEST_F(UploadTest, ALogLargerThanTheBufferFillsItReportsTheTotalAndDropsTheRest) {
  StartSessions();
  const Bytes log = Cat({LogOf(4), Pattern(44)});  // 300 bytes
  server_->SetEventLog(0, log);
  int h = Ready();
  Bytes buffer(120, kUntouched);
  std::int32_t total = -1;
  EXPECT_EQ(dsc_RecvLog(h, buffer.data(), 100, &total), 1);
  EXPECT_EQ(LastReceived(), B({13, 1, 0, 0}));
  EXPECT_EQ(total, 300);
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 100), Bytes(log.begin(), log.begin() + 100));
  EXPECT_EQ(Bytes(buffer.begin() + 100, buffer.end()), Bytes(20, kUntouched));
  const auto percents = ProgressLog::Instance().Percents(Code(13), 20);
  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.front(), 0);
  for (std::size_t i = 1; i < percents.size(); ++i) EXPECT_GT(percents[i], percents[i - 1]);
  // The 200 bytes beyond the buffer were read: the next command's reply is
  // not mistaken for log data.
  EXPECT_EQ(dsc_SetConsole(h, 1), 1);
  Bytes whole(400, 0);
  EXPECT_EQ(dsc_RecvLog(h, whole.data(), 400, &total), 1);
  EXPECT_EQ(Bytes(whole.begin(), whole.begin() + 300), log);
}

TEST_F(UploadTest, ClearingTheLogEmptiesWhatTheNextReadGets) {
  StartSessions();
  server_->SetEventLog(0, LogOf(2));
  int h = Ready();
  ASSERT_EQ(dsc_ClearLog(h), 1);
  EXPECT_EQ(LastReceived(), B({0x54, 1, 0, 0}));
  Bytes buffer(200, kUntouched);
  std::int32_t total = -1;
  EXPECT_EQ(dsc_RecvLog(h, buffer.data(), 200, &total), 1);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(buffer, Bytes(200, kUntouched));
}

TEST_F(UploadTest, ADeviceThatClosesInTheMiddleOfTheLogGivesMinus3) {
  StartSessions();
  server_->SetEventLog(0, LogOf(10));
  SessionFaultPlan plan;
  plan.cut_reply_after = 8 + 100;  // the total and 100 bytes of 640
  server_->SetFaults(0, plan);
  int h = Ready(60000, 200, 5);
  Bytes buffer(1000);
  std::int32_t total = -1;
  EXPECT_EQ(dsc_RecvLog(h, buffer.data(), 1000, &total), -3);
  EXPECT_EQ(total, 640);
}

TEST_F(UploadTest, ACancelDuringTheReadGivesMinus4) {
  StartSessions();
  int h = Ready();
  ProgressLog::Instance().Reset(h, 20);
  Bytes buffer(1000);
  std::int32_t total = -1;
  EXPECT_EQ(dsc_RecvLog(h, buffer.data(), 1000, &total), -4);
  EXPECT_EQ(total, 192);  // the factory log: three entries
}

}  // namespace
}  // namespace lvtest
