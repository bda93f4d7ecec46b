// The message log and the event log: formats, the drain into the view,
// trimming, clearing, saving and writers on other threads.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "lvadmin/core/logs/ds_message.h"
#include "lvadmin/core/logs/mon_message.h"
#include "tests/core/log_fakes.h"
#include "tests/support/temp_store.h"

namespace lv::core {
namespace {

// Builds one fixed device record; only the reach address varies. inet_addr gives it in network
// byte order, and the expected texts show that address dotted and the MAC colon-joined.
_DS_INFO Device(const char* reach = "127.0.0.5") {
  _DS_INFO info{};
  info.dev_id = 0x80007200;
  info.dev_type = 0x7219;
  info.reach_ip = inet_addr(reach);
  const std::uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
  std::memcpy(info.mac, mac, 6);
  return info;
}

// Opened in binary so the saved CR LF line ends come back unchanged for the exact comparison.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class MessageLogTest : public ::testing::Test {
 protected:
  // The log is bound to the fake view and enabled, because a disabled log drops every entry at add
  // time.
  MessageLogTest() {
    log_.SetView(&view_);
    log_.SetEnabled(true);
  }
  // The text of one entry, through the drain.
  std::string TextOf(const std::function<void()>& add) {
    log_.Clear();
    add();
    log_.ShowNewEntries();
    return log_.Rows().empty() ? std::string("<none>") : log_.Rows().back().text;
  }
  // No texts file can be read here, so every expected text below comes from what MessageTexts
  // falls back to.
  MessageTexts texts_{"/nonexistent"};
  // FixedTime makes each row's time text the same constant, so rows and saved lines compare
  // exactly.
  TDsMessage log_{texts_, FixedTime};
  FakeLogView view_;
};

TEST_F(MessageLogTest, Formats) {
  const _DS_INFO d = Device();
  // device picks AddDeviceMessage(number, d, a2, a3), which ignores a1; otherwise
  // AddMessage(number, a1, a2, a3) is used. For 1002, cmd is printed in hex with at least two
  // digits (0x5 gives "05"), and ret is printed signed (-2). For 1009 and 1010, a1 is an address,
  // a2 is a zero-based port index (3 gives "Port4") and a3 is the COM number. Numbers outside the
  // known set (1001, 1019, 0, -5) give "NULL".
  const struct {
    int number;
    bool device;
    std::uint32_t a1, a2, a3;
    const char* text;
  } cases[] = {
      {1002, true, 0, 0x80000010, static_cast<std::uint32_t>(-2),
       "Command Fail: LV-7210S (00:11:22:33:44:55),cmd=80000010,ret=-2"},
      {1002, true, 0, 0x5, 1, "Command Fail: LV-7210S (00:11:22:33:44:55),cmd=05,ret=1"},
      {1003, false, 12, 0, 0, "Found Lorvane Module(s): 12"},
      {1004, true, 0, 0, 0, "Unlock Fail: LV-7210S (00:11:22:33:44:55)"},
      {1005, true, 0, 0, 0, "Unlock Ok: LV-7210S (00:11:22:33:44:55)"},
      {1006, true, 0, 0, 0, "Configuration Changed: LV-7210S (00:11:22:33:44:55)"},
      {1007, true, 0, 0, 0, "Firmware Updated: LV-7210S (00:11:22:33:44:55)"},
      {1008, true, 0, 0, 0, "IP Changed: LV-7210S (00:11:22:33:44:55)"},
      {1009, false, inet_addr("10.0.0.5"), 0, 3, "COM Port Added: 10.0.0.5,Port1,COM3"},
      {1010, false, inet_addr("10.0.0.5"), 3, 12, "COM Port Deleted: 10.0.0.5,Port4,COM12"},
      {1011, false, 0, 0, 0, "Monitor Started."},
      {1014, false, 0, 0, 0, "Port Monitor Stopped."},
      {1016, false, 0, 0, 0, "IP Address Monitor Stopped."},
      {1017, true, 0, 0, 0, "Load Configuration Fail: LV-7210S (00:11:22:33:44:55)"},
      {1018, true, 0, 0, 0, "Process Fail: LV-7210S (00:11:22:33:44:55)"},
      {1001, false, 0, 0, 0, "NULL"},
      {1019, false, 0, 0, 0, "NULL"},
      {1023, false, 3, 0, 0,
       "IP Address of the Cfg file not imported (one address for several Lorvanes), Lorvane(s): 3"},
      {1024, false, 512, 0, 0,
       "Search Limit Reached (Lorvane Modules beyond it are not listed), Lorvane Module(s): 512"},
      {0, false, 0, 0, 0, "NULL"},
      {-5, false, 0, 0, 0, "NULL"},
  };
  for (const auto& c : cases) {
    std::string text = TextOf([&] {
      if (c.device) {
        log_.AddDeviceMessage(c.number, d, c.a2, c.a3);
      } else {
        log_.AddMessage(c.number, c.a1, c.a2, c.a3);
      }
    });
    // Streaming the number names the failing case in the test output.
    EXPECT_EQ(text, c.text) << c.number;
  }
}

// AddText entries take the next sequence number like coded messages, so its caption is "2". The
// entry added after disabling is dropped and does not advance the counter.
TEST_F(MessageLogTest, AnEntryOfItsOwnWordingShowsItsTextAndCountsLikeAnyOther) {
  log_.AddMessage(1011);
  log_.AddText("IP Address Report: list full");
  log_.SetEnabled(false);
  log_.AddText("dropped while disabled");
  log_.ShowNewEntries();
  ASSERT_EQ(log_.Rows().size(), 2u);
  EXPECT_EQ(log_.Rows()[1].caption, "2");
  EXPECT_EQ(log_.Rows()[1].text, "IP Address Report: list full");
  EXPECT_EQ(log_.Counter(), 2u);
}

// One drain of 150 entries keeps rows 51 to 150, since 150 - 100 + 1 = 51. The queue is trimmed to
// the same 100 rows, and the view's rows match the log's.
TEST_F(MessageLogTest, OneHundredFiftyEntriesInOneDrainKeepTheLatestHundred) {
  for (int i = 0; i < 150; ++i) log_.AddMessage(1011);
  log_.ShowNewEntries();
  ASSERT_EQ(log_.Rows().size(), 100u);
  EXPECT_EQ(log_.Rows().front().caption, "51");
  EXPECT_EQ(log_.Rows().back().caption, "150");
  EXPECT_EQ(log_.Rows().back().time_text, "2024-05-06 07:08:09");
  EXPECT_EQ(log_.QueueLength(), 100u);
  EXPECT_EQ(view_.rows, log_.Rows());
  // The caption shows the counter (150), not the 100 rows kept.
  EXPECT_EQ(view_.caption, "Message Log - 150");
  // The next tick adds only the new entry and trims one.
  log_.AddMessage(1012);
  log_.ShowNewEntries();
  EXPECT_EQ(log_.Rows().front().caption, "52");
  EXPECT_EQ(log_.Rows().back().caption, "151");
  EXPECT_EQ(view_.rows, log_.Rows());
  EXPECT_EQ(log_.QueueLength(), 100u);
}

TEST_F(MessageLogTest, DisabledLogDropsEntries) {
  log_.SetEnabled(false);
  log_.AddMessage(1011);
  log_.ShowNewEntries();
  EXPECT_EQ(log_.Counter(), 0u);
  EXPECT_TRUE(log_.Rows().empty());
}

// Clear empties the queue and the view and resets the counter, so the next entry is numbered 1
// again.
TEST_F(MessageLogTest, ClearStartsTheCounterAgain) {
  for (int i = 0; i < 5; ++i) log_.AddMessage(1011);
  log_.ShowNewEntries();
  log_.Clear();
  EXPECT_EQ(log_.Counter(), 0u);
  EXPECT_EQ(log_.QueueLength(), 0u);
  EXPECT_TRUE(view_.rows.empty());
  log_.AddMessage(1013);
  log_.ShowNewEntries();
  ASSERT_EQ(log_.Rows().size(), 1u);
  EXPECT_EQ(log_.Rows()[0].caption, "1");
  EXPECT_EQ(view_.caption, "Message Log - 1");
}

// Each saved line is caption, time and text joined by tabs and ended by CR LF. The file is first
// filled with longer text, so an exact match proves the save replaces the file instead of
// overwriting its start.
TEST_F(MessageLogTest, SaveWritesTabSeparatedCrLfLinesAndReplacesTheFile) {
  log_.AddMessage(1011);
  log_.AddMessage(1003, 2);
  log_.ShowNewEntries();
  std::string dir = lvtest::MakeTempDir("logsave");
  std::string path = dir + "/log.txt";
  std::ofstream(path) << "an older and much longer content than the new one\n";
  LogSaveResult saved = log_.SaveToFile(path);
  EXPECT_EQ(saved.status, LogSaveStatus::kSaved);
  // 114 is the message number the save returns on success.
  EXPECT_EQ(saved.message, 114);
  EXPECT_EQ(ReadFile(path),
            "1\t2024-05-06 07:08:09\tMonitor Started.\r\n"
            "2\t2024-05-06 07:08:09\tFound Lorvane Module(s): 2\r\n");
  lvtest::RemoveTree(dir);
}

TEST_F(MessageLogTest, SaveThatCannotWriteFailsWith232AndCancelIsNoSave) {
  log_.AddMessage(1011);
  log_.ShowNewEntries();
  // Tests run as root, which may write into a read-only folder; a path
  // under a regular file cannot be written by anyone.
  std::string dir = lvtest::MakeTempDir("logsave");
  // "file" is a regular file, so a path beneath it can't be created, whatever the process's
  // rights.
  std::ofstream(dir + "/file") << "x";
  LogSaveResult failed = log_.SaveToFile(dir + "/file/log.txt");
  EXPECT_EQ(failed.status, LogSaveStatus::kFailed);
  EXPECT_EQ(failed.message, 232);
  EXPECT_NE(failed.reason.find("log.txt"), std::string::npos);

  // A chooser that returns nullopt counts as a cancel: status kCancelled, message 0, nothing
  // written. A chooser that returns a path saves there.
  LogSaveResult cancelled = log_.SaveToFile(LogFileChooser([] { return std::nullopt; }));
  EXPECT_EQ(cancelled.status, LogSaveStatus::kCancelled);
  EXPECT_EQ(cancelled.message, 0);
  LogSaveResult chosen =
      log_.SaveToFile(LogFileChooser([&] { return std::optional<std::string>(dir + "/ok.txt"); }));
  EXPECT_EQ(chosen.status, LogSaveStatus::kSaved);
  lvtest::RemoveTree(dir);
}

// Four threads each add 2000 device messages while this thread drains. After every drain, adjacent
// rows must have sequence numbers that differ by exactly 1.
TEST_F(MessageLogTest, WritersOnManyThreadsWhileTheGuiDrains) {
  constexpr int kThreads = 4, kEach = 2000;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) log_.AddDeviceMessage(1002, Device(), 0x10, 1);
    });
  }
  // After every tick the rows are consecutive entries: none lost or shown twice.
  bool ordered = true;
  auto drain = [&] {
    log_.ShowNewEntries();
    for (std::size_t i = 1; i < log_.Rows().size(); ++i) {
      if (log_.Rows()[i].sequence != log_.Rows()[i - 1].sequence + 1) ordered = false;
    }
  };
  while (log_.Counter() < kThreads * kEach) drain();
  for (auto& w : writers) w.join();
  drain();
  EXPECT_TRUE(ordered);
  ASSERT_EQ(log_.Rows().size(), 100u);
  // With nothing lost, the last row is entry 8000 and 100 rows remain.
  EXPECT_EQ(log_.Rows().back().caption, std::to_string(kThreads * kEach));
  EXPECT_EQ(view_.rows, log_.Rows());
}

// Five ticks after one entry set the caption once, so a tick sets it only when the counter
// changed.
TEST_F(MessageLogTest, IdleTicksLeaveTheTabCaptionAlone) {
  // The message timer drains every 100 ms; a caption set again repaints
  // the tab bar although nothing changed.
  log_.AddMessage(1011);
  for (int tick = 0; tick < 5; ++tick) log_.ShowNewEntries();
  EXPECT_EQ(view_.caption, "Message Log - 1");
  EXPECT_EQ(view_.caption_sets, 1);
  log_.AddMessage(1012);
  log_.ShowNewEntries();
  log_.ShowNewEntries();
  EXPECT_EQ(view_.caption, "Message Log - 2");
  EXPECT_EQ(view_.caption_sets, 2);
  // A view bound anew gets the caption at the next tick.
  FakeLogView other;
  // Binding a new view forgets the caption already shown, so the next tick sets it even though the
  // counter is unchanged.
  log_.SetView(&other);
  log_.ShowNewEntries();
  EXPECT_EQ(other.caption, "Message Log - 2");
}

// --- Event log ---------------------------------------------------------------

class EventLogTest : public ::testing::Test {
 protected:
  // Both alive switches start on so alive events pass the add-time filter. AttachView binds the
  // list and the box and hides the box.
  EventLogTest() {
    switches_.SvrMonAliveLog = true;
    switches_.PortMonAliveLog = true;
    log_.AttachView(&view_, &box_);
  }
  MessageTexts texts_{"/nonexistent"};
  ProgramSettings switches_;
  TMonMessage log_{switches_, texts_, FixedTime};
  FakeLogView view_;
  FakeAlertBox box_;
};

// An alive event is kept only when the event number matches the kind, so the two mismatched calls
// add nothing and 3 rows remain. The port index is zero-based (1 gives "Port2"). A server event
// omits the port. alive chooses between "is alive again." and "is lost connection.".
TEST_F(EventLogTest, AliveEventTexts) {
  EXPECT_FALSE(box_.shown);  // AttachView hides the alert box
  log_.AddAliveEvent(Device("10.0.0.5"), kEventKindPort, kEventPortAlive, 0, true);
  log_.AddAliveEvent(Device("10.0.0.5"), kEventKindServer, kEventServerAlive, 0, false);
  log_.AddAliveEvent(Device("10.0.0.5"), kEventKindPort, kEventPortAlive, 1, false);
  log_.AddAliveEvent(Device("10.0.0.5"), kEventKindPort, kEventServerAlive, 0, false);  // wrong number
  log_.AddAliveEvent(Device("10.0.0.5"), kEventKindServer, kEventPortAlive, 0, false);  // wrong number
  log_.FlushToView();
  ASSERT_EQ(log_.Rows().size(), 3u);
  EXPECT_EQ(log_.Rows()[0].text, "LV-7210S (10.0.0.5) Port1 is alive again.");
  EXPECT_EQ(log_.Rows()[1].text, "LV-7210S (10.0.0.5) is lost connection.");
  EXPECT_EQ(log_.Rows()[2].text, "LV-7210S (10.0.0.5) Port2 is lost connection.");
  EXPECT_EQ(view_.caption, "Monitor Log - 3");
}

// The switches are read when an event is added, so events dropped here are never counted.
TEST_F(EventLogTest, SwitchesOffDropEventsAtAdd) {
  switches_.SvrMonAliveLog = false;
  log_.AddAliveEvent(Device(), kEventKindServer, kEventServerAlive, 0, false);
  switches_.PortMonAliveLog = false;
  log_.AddAliveEvent(Device(), kEventKindPort, kEventPortAlive, 0, false);
  EXPECT_EQ(log_.Counter(), 0u);
}

// A switch turned off after the events were queued hides the port row at flush time. The remaining
// rows keep their sequence captions, 1 and 3.
TEST_F(EventLogTest, SwitchTurnedOffAfterQueueingLosesNoOtherRow) {
  log_.AddEvent("server one", kEventKindServer);
  log_.AddEvent("port two", kEventKindPort);
  log_.AddEvent("server three", kEventKindServer);
  switches_.PortMonAliveLog = false;
  log_.FlushToView();
  ASSERT_EQ(log_.Rows().size(), 2u);
  EXPECT_EQ(log_.Rows()[0].caption, "1");
  EXPECT_EQ(log_.Rows()[1].caption, "3");
  switches_.PortMonAliveLog = true;
  log_.AddEvent("server four", kEventKindServer);
  // The next flush picks up after the last sequence number handled, so only entry 4 is added even
  // though a row was skipped.
  log_.FlushToView();  // by count this would repeat "server three"
  ASSERT_EQ(log_.Rows().size(), 3u);
  EXPECT_EQ(log_.Rows()[2].caption, "4");
  EXPECT_EQ(log_.Rows()[2].text, "server four");
  EXPECT_EQ(view_.rows, log_.Rows());
}

// The box starts hidden. With MonEventWindow on, the first flush opens it and shows only the first
// event, as a row and as a line of time and text. The next tick shows the other two.
TEST_F(EventLogTest, BurstOpensTheAlertBoxAndShowsTheRestAtTheNextTick) {
  switches_.MonEventWindow = true;
  for (const char* text : {"a", "b", "c"}) log_.AddEvent(text, kEventKindServer);
  log_.FlushToView();
  EXPECT_TRUE(box_.shown);
  ASSERT_EQ(log_.Rows().size(), 1u);
  EXPECT_EQ(box_.lines, (std::deque<std::string>{"2024-05-06 07:08:09 a"}));
  EXPECT_EQ(box_.count_text, "1 Event(s)");
  log_.FlushToView();
  EXPECT_EQ(log_.Rows().size(), 3u);
  EXPECT_EQ(box_.lines.size(), 3u);
  EXPECT_EQ(box_.count_text, "3 Event(s)");
  EXPECT_EQ(view_.caption, "Monitor Log - 3");
}

// The box is already shown, so all 101 events go in at one flush. The box keeps the newest 100
// lines (e1 to e100), and the count text follows the lines kept.
TEST_F(EventLogTest, MemoKeepsTheLatestHundredLines) {
  switches_.MonEventWindow = true;
  box_.shown = true;
  for (int i = 0; i < 101; ++i) log_.AddEvent("e" + std::to_string(i), kEventKindServer);
  log_.FlushToView();
  EXPECT_EQ(box_.lines.size(), 100u);
  EXPECT_EQ(box_.lines.front(), "2024-05-06 07:08:09 e1");
  EXPECT_EQ(box_.count_text, "100 Event(s)");
}

TEST_F(EventLogTest, HundredAndOneEventsKeepTheLatestHundred) {
  for (int i = 0; i < 101; ++i) log_.AddEvent("e", kEventKindPort);
  log_.FlushToView();
  EXPECT_EQ(log_.Rows().size(), 100u);
  // 101 events leave entries 2 to 101, so the front caption is "2".
  EXPECT_EQ(log_.Rows().front().caption, "2");
  EXPECT_EQ(log_.QueueLength(), 100u);
  EXPECT_EQ(view_.rows, log_.Rows());
}

TEST_F(EventLogTest, IdleTicksLeaveTheTabCaptionAlone) {
  log_.AddAliveEvent(Device("10.0.0.5"), kEventKindServer, kEventServerAlive, 0, false);
  for (int tick = 0; tick < 5; ++tick) log_.FlushToView();
  EXPECT_EQ(view_.caption, "Monitor Log - 1");
  EXPECT_EQ(view_.caption_sets, 1);
  // Clear changes the counter to 0, so exactly one of the two following flushes sets the caption
  // again.
  log_.Clear();
  log_.FlushToView();
  log_.FlushToView();
  EXPECT_EQ(view_.caption, "Monitor Log - 0");
  EXPECT_EQ(view_.caption_sets, 2);
}

TEST_F(EventLogTest, ClearThenTickShowsZero) {
  log_.AddEvent("x", kEventKindServer);
  log_.FlushToView();
  log_.Clear();
  // Clear empties the view at once, but the caption waits for the next flush.
  EXPECT_TRUE(view_.rows.empty());
  log_.FlushToView();
  EXPECT_EQ(view_.caption, "Monitor Log - 0");
  EXPECT_EQ(log_.Counter(), 0u);
}

TEST_F(EventLogTest, WorkersAddWhileTheGuiFlushes) {
  constexpr int kThreads = 4, kEach = 1000;
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        // Odd threads add port events and even threads add server events, each with its matching
        // number, so every event is counted. i % 2 alternates between alive and lost; both
        // switches are on, so all 4000 arrive.
        log_.AddAliveEvent(Device(), t % 2, t % 2 ? kEventPortAlive : kEventServerAlive, 0, i % 2);
      }
    });
  }
  while (log_.Counter() < kThreads * kEach) log_.FlushToView();
  for (auto& w : workers) w.join();
  log_.FlushToView();
  ASSERT_EQ(log_.Rows().size(), 100u);
  EXPECT_EQ(log_.Rows().back().caption, std::to_string(kThreads * kEach));
  EXPECT_EQ(view_.rows, log_.Rows());
}

}  // namespace
}  // namespace lv::core
