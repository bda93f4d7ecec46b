// Switches, sort states, the search window's logic, the device view's rows
// and the status texts.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>

#include "lvadmin/ui/presenters/mail_account.h"
#include "lvadmin/ui/presenters/command_line.h"
#include "lvadmin/ui/presenters/device_view.h"
#include "lvadmin/ui/presenters/main_status.h"
#include "lvadmin/ui/presenters/search_progress.h"
#include "lvadmin/ui/presenters/sort_state.h"
#include "tests/core/recording_jobs.h"
#include "tests/ui/fake_services.h"
#include "tests/ui/test_devices.h"

namespace lv::ui {
namespace {

using test::Device;
using test::FakeSearch;

// Switches match exactly and only in lower case, so "/D", "/O" and "-d" set nothing. Anything
// after "/remove" is ignored, as the fourth case shows: debug stays false.
TEST(StartSwitchesTest, ExactSwitchesAndRemoveEndsTheReading) {
  struct Case {
    std::vector<std::string> args;
    bool debug, dump, builtin, remove;
  };
  const Case cases[] = {
      {{"/d"}, true, false, false, false},
      {{"/D", "/O", "-d"}, false, false, false, false},
      {{"/d", "/remove"}, true, false, false, true},
      {{"/remove", "/d", "/o"}, false, false, false, true},
      {{"/o", "/e", "x"}, false, true, true, false},
  };
  for (const Case& c : cases) {
    const StartSwitches s = ParseStartSwitches(c.args);
    EXPECT_EQ(s.debug, c.debug);
    EXPECT_EQ(s.dump_texts, c.dump);
    EXPECT_EQ(s.builtin_texts, c.builtin);
    EXPECT_EQ(s.remove_mappings, c.remove);
  }
}

TEST(SortStatesTest, FirstClickAscendsSecondDescendsOtherColumnClearsTheFirst) {
  // One state per column; four here.
  SortStates s(4);
  s.ToggleSortColumn(2);
  EXPECT_EQ(s.State(2), kSortAscending);
  s.ToggleSortColumn(2);
  EXPECT_EQ(s.State(2), kSortDescending);
  s.ToggleSortColumn(2);
  EXPECT_EQ(s.State(2), kSortAscending);
  // Clicking another column sorts it ascending and resets the first to none.
  s.ToggleSortColumn(0);
  EXPECT_EQ(s.State(0), kSortAscending);
  EXPECT_EQ(s.State(2), kSortNone);
  EXPECT_EQ(s.SortedColumn(), 0);
  // A descending state flips the sign of a comparison result.
  EXPECT_EQ(SignedBySortState(-1, kSortDescending), 1);
}

TEST(SearchProgressTest, CountDownRestartsAtANewDeviceAndFallsBelowZero) {
  FakeSearch search;
  std::uint32_t now = 1000;
  // The clock lambda reads now by reference, so the test moves time by changing now.
  SearchProgress progress(search, core::ProcessTexts(), [&] { return now; });
  // The target given to Start is passed on to the search unchanged.
  progress.Start(0xFFFFFFFFu);
  EXPECT_EQ(search.target, 0xFFFFFFFFu);
  now += 2500;
  SearchTick t = progress.Tick();
  EXPECT_EQ(t.status, "Found 0 Lorvane(s), remain timeout = 3 sec");
  search.found.push_back(Device("127.0.1.1", 1));
  now += 100;
  // A new result restarts the countdown and is returned once, as a numbered row with its address
  // and MAC texts.
  t = progress.Tick();
  ASSERT_EQ(t.new_rows.size(), 1u);
  EXPECT_EQ(t.new_rows[0].number, "1");
  EXPECT_EQ(t.new_rows[0].ip, "127.0.1.1");
  EXPECT_EQ(t.new_rows[0].mac, "00:60:E9:00:00:01");
  now += 7000;
  t = progress.Tick();
  EXPECT_TRUE(t.new_rows.empty());
  // The countdown goes below zero: 7000 ms after the restart it reads -2. finished stays false
  // until the search itself reports an end.
  EXPECT_EQ(t.status, "Found 1 Lorvane(s), remain timeout = -2 sec");
  EXPECT_FALSE(t.finished);
  search.finished = true;
  EXPECT_TRUE(progress.Tick().finished);
}

// A broadcast search that ends without an answer from a known device names
// it (the device list is taken at the start, before the search rebuilds
// it); a search by address names nobody.
TEST(SearchProgressTest, KnownDevicesThatDidNotAnswerAreNamedAtTheEnd) {
  // One round searches by broadcast, the other by a single address.
  for (std::uint32_t target : {0xFFFFFFFFu, 0x0501007Fu}) {
    FakeSearch search;
    search.known = {{Device("127.0.1.1", 1), false}, {Device("127.0.1.2", 2), true}, {Device("127.0.1.3", 3), false}};
    SearchProgress progress(search, core::ProcessTexts(), [] { return 0u; });
    progress.Start(target);
    // Clearing known after Start shows that the list used at the end is the one taken at Start.
    search.known.clear();
    search.found = {Device("127.0.1.1", 1)};
    EXPECT_TRUE(progress.Tick().missing.empty());  // still running
    search.finished = true;
    const SearchTick t = progress.Tick();
    EXPECT_TRUE(t.finished);
    if (target != 0xFFFFFFFFu) {
      EXPECT_TRUE(t.missing.empty());
      continue;
    }
    ASSERT_EQ(t.missing.size(), 2u);
    EXPECT_EQ(t.missing[0].ip, "127.0.1.2 (restarting)");
    EXPECT_EQ(t.missing[0].number, "");
    EXPECT_EQ(t.missing[1].ip, "127.0.1.3");
    EXPECT_EQ(t.missing_note,
              "2 known Lorvane(s) did not answer (in grey); a restarting one answers after its restart.");
  }
}

// A search that ends with as many results as one search keeps says that
// it stopped at its limit, and names no known device missing (it may have
// answered beyond the limit); one result fewer is an ordinary end. The
// last tick lists every result, the one the search added as it ended too.
TEST(SearchProgressTest, ASearchThatEndsAtItsLimitSaysSo) {
  // Its last result comes while the window asks whether it has finished.
  struct EndingSearch : FakeSearch {
    // The first call with ending set adds one last result and sets finished. The assignment yields
    // true, so later calls add nothing.
    bool SearchFinished() override {
      if (!ending) return false;
      if (!finished) found.push_back(Device("127.0.2.1", 0xFF));
      return finished = true;
    }
    bool ending = false;
  };
  for (const std::size_t total : {core::kMaxSearchResults, core::kMaxSearchResults - 1}) {
    SCOPED_TRACE(total);
    EndingSearch search;
    search.known = {{Device("127.0.9.1", 250), false}};  // a MAC no result has
    SearchProgress progress(search, core::ProcessTexts(), [] { return 0u; });
    progress.Start(0xFFFFFFFFu);
    // total - 1 results are added first. Their MAC bytes repeat after 200, but each is still
    // returned as its own row.
    for (std::size_t i = 0; i + 1 < total; ++i) {
      search.found.push_back(Device("127.0.1.1", static_cast<std::uint8_t>(i % 200)));
    }
    EXPECT_EQ(progress.Tick().new_rows.size(), total - 1);
    search.ending = true;
    const SearchTick t = progress.Tick();
    EXPECT_TRUE(t.finished);
    ASSERT_EQ(t.new_rows.size(), 1u);
    // The result added at the end is numbered total.
    EXPECT_EQ(t.new_rows[0].number, std::to_string(total));
    if (total == core::kMaxSearchResults) {
      EXPECT_EQ(t.limit_note,
                "Search limit reached: one search lists at most 512 Lorvane(s), any others are not listed.");
      EXPECT_TRUE(t.missing.empty());
    } else {
      EXPECT_TRUE(t.limit_note.empty());
      // One result short of the limit is an ordinary end, so the known device that did not answer
      // is reported.
      EXPECT_EQ(t.missing.size(), 1u);
    }
  }
}

class DeviceViewTest : public ::testing::Test {
 protected:
  core::DevicePos Add(const char* ip, std::uint8_t mac_last, bool keep) {
    return test::AddManagedDevice(list, ip, mac_last, keep);
  }
  // Declared before list, so it is built before list takes its address.
  core::RecordingJobs jobs;
  core::TDsList list{&jobs};
};

TEST_F(DeviceViewTest, StatusTextsByPasswordUnlockAndKept) {
  const core::DevicePos pos = Add("127.0.1.1", 1, false);
  core::DeviceRecord& r = *list.Records().At(pos);
  struct Case {
    bool password, unlocked, kept;
    const char* text;
  };
  const Case cases[] = {{false, false, false, ""},       {true, false, false, "Lock "},
                        {true, true, false, "Unlock "},  {false, false, true, "Fixed"},
                        {true, false, true, "Lock Fixed"}, {true, true, true, "Unlock Fixed"}};
  for (const Case& c : cases) {
    // The case's password flag is written to the settings byte that DeviceStatusText reads for it.
    r.settings.kernel_info[12] = c.password ? 1 : 0;
    // Both state flags are cleared first so no case inherits them from the one before.
    r.ClearState(core::kUnlocked | core::kKept);
    if (c.unlocked) r.SetState(core::kUnlocked);
    if (c.kept) r.SetState(core::kKept);
    // Lock and Unlock texts end with a space, so "Fixed" follows directly.
    EXPECT_EQ(DeviceStatusText(r), c.text);
  }
}

TEST_F(DeviceViewTest, RowsCompareByPositionAddressAndText) {
  Add("127.0.1.10", 1, false);
  Add("127.0.1.9", 2, false);
  Add("127.0.1.9", 3, false);
  const std::vector<DeviceRow> rows = BuildDeviceRows(list);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].cells[3], "127.0.1.10");
  // Column 0 compares positions in add order.
  EXPECT_LT(CompareDeviceRows(rows[0], rows[1], 0), 0);
  // Numerically, not as text: .9 before .10.
  EXPECT_GT(CompareDeviceRows(rows[0], rows[1], 3), 0);
  // Equal addresses are equal, whatever the order asked.
  EXPECT_EQ(CompareDeviceRows(rows[1], rows[2], 3), 0);
  EXPECT_LT(CompareDeviceRows(rows[0], rows[1], 2), 0);  // MAC text
  // The first pair of positions sharing a reach address, 1 and 2, is reported.
  const auto dup = FindDuplicateReach(list);
  ASSERT_TRUE(dup.has_value());
  EXPECT_EQ(dup->first, 1u);
  EXPECT_EQ(dup->second, 2u);
}

TEST(MainStatusTest, TextsPerFunction) {
  MainStatusInput in;
  in.now_text = "1/2/26 10:00:00";
  in.managed_count = 3;
  MainStatusTexts t = BuildMainStatus(core::ProcessTexts(), in);
  // The first panel shows the current time text in every function.
  EXPECT_EQ(t.panels[0], "Now: 1/2/26 10:00:00");
  EXPECT_EQ(t.function_bar, "Configuration - 3 Lorvane Module(s)");
  in.function = kFuncServerMonitor;
  in.monitor_count = 2;
  in.running = true;
  in.start_time_text = "S";
  in.running_days = 1.5;
  t = BuildMainStatus(core::ProcessTexts(), in);
  // A running monitor's bar counts the monitored modules. The panels give the start time and a
  // running-time text.
  EXPECT_EQ(t.function_bar, "Monitor - Running - 2 Lorvane Module(s)");
  EXPECT_EQ(t.panels[1], "S Started");
  EXPECT_FALSE(t.panels[2].empty());
  in.function = kFuncComMapping;
  in.com_rows = 4;
  t = BuildMainStatus(core::ProcessTexts(), in);
  EXPECT_EQ(t.function_bar, "COM Mapping - 4 COM");
  // The COM mapping function clears both time panels.
  EXPECT_TRUE(t.panels[1].empty());
  EXPECT_TRUE(t.panels[2].empty());
  in.function = kFuncIpReport;
  in.running = false;
  in.ip_report_port = 4002;
  t = BuildMainStatus(core::ProcessTexts(), in);
  // A stopped IP report shows its port and a count of 0.
  EXPECT_EQ(t.function_bar, "IP Address Report - Stopped - Port:4002 - 0");
  EXPECT_EQ(MainCaption(core::ProcessTexts(), kFuncServerMonitor), "Lorvane Administrator-Monitor");
}

TEST(MailAccountEditTest, PlaceholderDiffersFromTheStoredPasswordEveryTime) {
  MailAccountEdit edit;
  core::DeviceSettings record{};
  std::strcpy(record.mail_password, "esh lwejnko 4");
  // Show picks a placeholder that differs from the stored password.
  edit.Show(record);
  EXPECT_STREQ(edit.Placeholder(), "vtc sqxihoz 3");
  // The next show with the other placeholder stored moves back, never
  // past the table's end.
  std::strcpy(record.mail_password, "vtc sqxihoz 3");
  // With the first placeholder now stored, the next Show picks a different one.
  edit.Show(record);
  EXPECT_STREQ(edit.Placeholder(), "esh lwejnko 4");
}

TEST(MailAccountEditTest, ClearedFieldStoresAnEmptyPasswordAndLongTextsAreCut) {
  MailAccountEdit edit;
  core::DeviceSettings record{};
  std::strcpy(record.mail_password, "old");
  edit.Show(record);
  // Apply runs after Show. An empty password field stores an empty password rather than keeping
  // "old".
  edit.Apply(record, "a-very-long-user-name", "");
  EXPECT_STREQ(record.mail_password, "");
  EXPECT_EQ(std::string(record.mail_user), "a-very-long-use");  // 15 characters
}

}  // namespace
}  // namespace lv::ui
