// The mapping's entries reach the administrator's message log.
#include "lvadmin/commap/message_log_adapter.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

namespace {

// The adapter is used through its MappingLog base reference, so the three calls below go through
// that interface. The port index is shown plus one and the COM number is shown as given: (0, 3)
// becomes "Port1,COM3" and (2, 256) becomes "Port3,COM256". AddText puts its string into the log
// unchanged.
TEST(MessageLogAdapter, ComPortEntriesReachTheMessageLogWithTheirText) {
  lv::core::MessageTexts texts("/nonexistent");
  // The time formatter always returns "t", so a row's time stamp does not depend on when the test
  // runs.
  lv::core::TDsMessage log(texts, [](lv::core::LogClock::time_point) { return std::string("t"); });
  log.SetEnabled(true);
  lv::commap::MessageLogAdapter adapter(log);
  lv::commap::MappingLog& mapping_log = adapter;
  mapping_log.AddMessage(lv::commap::kMsgComPortAdded, inet_addr("10.0.0.5"), 0, 3);
  mapping_log.AddMessage(lv::commap::kMsgComPortDeleted, inet_addr("10.0.0.5"), 2, 256);
  mapping_log.AddText("COM Port Not Deleted: 10.0.0.5,Port2,COM4 (in use by a program)");
  // Rows is read only after ShowNewEntries, and the three entries are expected in the order they
  // were added.
  log.ShowNewEntries();
  ASSERT_EQ(log.Rows().size(), 3u);
  EXPECT_EQ(log.Rows()[0].text, "COM Port Added: 10.0.0.5,Port1,COM3");
  EXPECT_EQ(log.Rows()[1].text, "COM Port Deleted: 10.0.0.5,Port3,COM256");
  EXPECT_EQ(log.Rows()[2].text, "COM Port Not Deleted: 10.0.0.5,Port2,COM4 (in use by a program)");
}

}  // namespace
