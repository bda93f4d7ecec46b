// The toolkit-free rules behind the main window as a user meets it: column
// widths for the font, selection kept by identity, menu mnemonics, the
// splitter's shares, the web console without a browser and a cancelled
// unlock.
#include <gtest/gtest.h>

#include <algorithm>

#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/presenters/column_widths.h"
#include "lvadmin/ui/presenters/device_commands.h"
#include "lvadmin/ui/presenters/menu_mnemonics.h"
#include "lvadmin/ui/presenters/row_selection.h"
#include "lvadmin/ui/presenters/split_heights.h"
#include "tests/ui/device_commands_fixture.h"

namespace lv::ui {
namespace {

// A font whose characters are all `width` pixels wide but "W", "M" and the
// digit 8, which are wider.
class FixedMeasure : public TextMeasure {
 public:
  explicit FixedMeasure(int width) : width_(width) {}
  int TextWidth(std::string_view text) const override {
    int w = 0;
    for (char c : text) w += (c == 'W' || c == 'M' || c == '8') ? width_ + 3 : width_;
    return w;
  }
  int AverageCharWidth() const override { return width_; }
  int CellPadding() const override { return 6; }
  int HeaderPadding() const override { return 20; }
  int FirstColumnImage() const override { return 22; }

 private:
  int width_;
};

TEST(ColumnWidths, DefaultsScaleWithTheFontAndKnownContentsFit) {
  core::MessageTexts texts{"/nonexistent"};
  struct Case {
    int char_width;
    int column;
    int at_least;
  };
  const FixedMeasure classic(6), large(9);
  // The classic font keeps the default widths where they suffice.
  EXPECT_EQ(ColumnWidthFor(texts, 14, false, classic), core::DefaultColumnWidth(14));
  // A font half as wide again gives half as wide again.
  EXPECT_EQ(ColumnWidthFor(texts, 14, false, large), core::DefaultColumnWidth(14) * 9 / 6);
  // "88:88:88:88:88:88": 12 wide digits and 5 colons, plus the padding.
  EXPECT_EQ(WidestColumnContent(texts, 12, large), "88:88:88:88:88:88");
  EXPECT_GE(ColumnWidthFor(texts, 12, false, large), 12 * 12 + 5 * 9 + 6);
  EXPECT_EQ(WidestColumnContent(texts, 13, large), "888.888.888.888");
  EXPECT_GE(ColumnWidthFor(texts, 13, false, large), 12 * 12 + 3 * 9 + 6);
  // The first column also holds the row's image.
  const FixedMeasure huge(30);
  EXPECT_GE(ColumnWidthFor(texts, 10, true, huge), 3 * 33 + 6 + 22);
  EXPECT_GE(ColumnWidthFor(texts, 10, true, huge), ColumnWidthFor(texts, 10, false, huge));
  // Every model name fits the model column.
  EXPECT_GE(ColumnWidthFor(texts, 11, false, huge), huge.TextWidth("LV-7220A") + 6);
  // A caption fits its header.
  EXPECT_GE(ColumnWidthFor(texts, 21, false, huge), huge.TextWidth("Tx/Rx after Conn.") + 20);
  // Never narrower than the default, whatever the font.
  const FixedMeasure tiny(3);
  for (int column = 10; column <= 42; ++column) {
    EXPECT_GE(ColumnWidthFor(texts, column, false, tiny), core::DefaultColumnWidth(column)) << column;
  }
}

// A column whose contents are known takes what they and its caption need,
// never less than its default width, but not the default widened for a
// larger font: the lists keep room for the columns after it.
TEST(ColumnWidths, KnownContentsSetTheWidthAndTheFontScalesOnlyTheOthers) {
  core::MessageTexts texts{"/nonexistent"};
  const FixedMeasure large(9);
  // "No": "888" (36 + 6) and "No" (18 + 20) need less than the default.
  EXPECT_EQ(ColumnWidthFor(texts, 10, false, large), core::DefaultColumnWidth(10));
  EXPECT_EQ(ColumnWidthFor(texts, 13, false, large), 12 * 12 + 3 * 9 + 6);
  // The COM Mapping view: every mode with its FIFO state, the widest rate,
  // parity, data bits, stop bits and flow control, a disabled port.
  EXPECT_EQ(WidestColumnContent(texts, 41, large), "Hi-Performance, FIFO Disable");
  EXPECT_EQ(ColumnWidthFor(texts, 41, false, large), large.TextWidth("Hi-Performance, FIFO Disable") + 6);
  EXPECT_EQ(WidestColumnContent(texts, 42, large), "115200, Space, 8, 1.5, XON/XOFF");
  EXPECT_GE(ColumnWidthFor(texts, 42, false, large), large.TextWidth("115200, Space, 8, 1.5, XON/XOFF") + 6);
  EXPECT_EQ(WidestColumnContent(texts, 31, large), "(Disabled)");
  EXPECT_EQ(WidestColumnContent(texts, 25, large), "88");
  // The monitors: "Not Alive", the operating modes.
  EXPECT_EQ(WidestColumnContent(texts, 15, large), "Not Alive");
  EXPECT_EQ(WidestColumnContent(texts, 16, large), "Virtual COM Mode");
  // A column of texts not known in advance still scales.
  EXPECT_EQ(ColumnWidthFor(texts, 37, false, large), core::DefaultColumnWidth(37) * 9 / 6);
}

TEST(ColumnWidths, TheMessageFilesWidthIsKeptAsItIs) {
  core::MessageTexts texts{"/nonexistent"};
  texts.WriteSectionText("Column Width", "12", "64");
  texts.WriteSectionText("Column Width", "13", "wide");
  const FixedMeasure large(9);
  EXPECT_TRUE(texts.HasColumnWidth(12));
  EXPECT_EQ(ColumnWidthFor(texts, 12, false, large), 64);
  EXPECT_FALSE(texts.HasColumnWidth(13));  // not a number: the font decides
  EXPECT_GE(ColumnWidthFor(texts, 13, false, large), 12 * 12 + 3 * 9 + 6);
}

TEST(ColumnWidths, TheTemplatesCopyOfTheDefaultWidthsIsFittedLikeThem) {
  // "/o" writes every default width into the message file.
  core::MessageTexts texts{"/nonexistent"};
  texts.WriteNumberedTemplate();
  const FixedMeasure large(9);
  ASSERT_TRUE(texts.HasColumnWidth(12));
  ASSERT_EQ(texts.GetColumnWidth(12), core::DefaultColumnWidth(12));
  EXPECT_GE(ColumnWidthFor(texts, 12, false, large), 12 * 12 + 5 * 9 + 6);
  EXPECT_EQ(ColumnWidthFor(texts, 14, false, large), core::DefaultColumnWidth(14) * 9 / 6);
}

TEST(RowSelection, SelectionAndCurrentFollowTheIdentityNotTheRow) {
  const KeptSelection kept{{7, 3}, 3};
  // The rebuilt list: another order, a new row, one row gone (5).
  const RestoredSelection restored = RestoreSelection(kept, {9, 3, 1, 7});
  EXPECT_EQ(restored.selected_rows, (std::vector<std::size_t>{1, 3}));
  EXPECT_EQ(restored.current_row, std::optional<std::size_t>(1));
  const RestoredSelection gone = RestoreSelection({{5}, 5}, {9, 3});
  EXPECT_TRUE(gone.selected_rows.empty());
  EXPECT_FALSE(gone.current_row.has_value());
}

TEST(MenuMnemonics, MarkedLettersStayAndEveryOtherMenuGetsAFreeOne) {
  const std::vector<MenuCaption> bar = {
      {"&File", -1},         {"Function", -1},  {"Configuration", 0}, {"Monitor", 0},
      {"Port Monitor", 0},   {"COM Mapping", 0}, {"IP Location", 0},  {"View", -1},
      {"&Help", -1}};
  const std::vector<std::string> marked = WithMnemonics(bar);
  EXPECT_EQ(marked, (std::vector<std::string>{"&File", "F&unction", "&Configuration", "&Monitor",
                                              "&Port Monitor", "&COM Mapping", "&IP Location", "&View",
                                              "&Help"}));
  // Any menu shown with the always-shown ones has a letter of its own.
  for (std::size_t grouped = 2; grouped <= 6; ++grouped) {
    std::vector<char> letters;
    for (std::size_t i : {std::size_t{0}, std::size_t{1}, grouped, std::size_t{7}, std::size_t{8}}) {
      letters.push_back(MarkedMnemonic(marked[i]));
    }
    std::sort(letters.begin(), letters.end());
    EXPECT_EQ(std::adjacent_find(letters.begin(), letters.end()), letters.end()) << grouped;
  }
  EXPECT_EQ(MarkedMnemonic("Save && Exit"), 0);
  EXPECT_EQ(WithMnemonics({{"Save && Exit", -1}}).front(), "&Save && Exit");
  EXPECT_EQ(WithMnemonics({{"&Fa", -1}, {"Fb", -1}, {"F", -1}}),
            (std::vector<std::string>{"&Fa", "F&b", "F"}));
}

TEST(SplitHeights, TheListGetsTheSpaceFirst) {
  struct Case {
    int available, preferred_log, list, log;
  };
  // Minimums: list 200, log 100; the user's log height 170.
  const Case cases[] = {
      {800, 170, 630, 170},  // room for both: the log keeps its height
      {400, 170, 230, 170},
      {370, 170, 200, 170},  // the list at its minimum
      {330, 170, 200, 130},  // then the log gives way
      {300, 170, 200, 100},  // both at their minimum
      {150, 170, 100, 50},   // less than both minimums: in proportion
      {800, 50, 700, 100},   // a log set below its minimum gets it
  };
  for (const Case& c : cases) {
    const SplitHeights split = SplitListAndLog(c.available, c.preferred_log, 200, 100);
    EXPECT_EQ(split.list, c.list) << c.available;
    EXPECT_EQ(split.log, c.log) << c.available;
    EXPECT_EQ(split.list + split.log, c.available);
  }
}

// The device commands with jobs that finish when the test says; a job
// window ticks `ticks` times, then the user presses Cancel. The password
// dialog answers "secret".
class CommandFlows : public test::DeviceCommandsFixture {
 protected:
  void SetUp() override { password_answer = "secret"; }
  core::DevicePos Add(const char* ip, std::uint8_t mac) { return test::AddManagedDevice(list, ip, mac); }
  std::vector<std::string> LogTexts() {
    log.ShowNewEntries();
    std::vector<std::string> texts;
    for (const core::LogRow& row : log.Rows()) texts.push_back(row.text);
    return texts;
  }
};

TEST_F(CommandFlows, WebConsoleWithoutABrowserShowsAnErrorNamingTheAddress) {
  urls.opens = false;  // no web browser
  selected = {Add("127.0.1.7", 7)};
  commands.WebConsole();
  EXPECT_EQ(urls.opened, (std::vector<std::string>{"http://127.0.1.7"}));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, BoxKind::kError);
  EXPECT_NE(boxes.shown[0].text.find("http://127.0.1.7"), std::string::npos);
  EXPECT_NE(boxes.shown[0].text.find("no web browser could be started"), std::string::npos);
}

TEST_F(CommandFlows, CancelledUnlockReportsOnlyTheDevicesThatWereTried) {
  log.SetEnabled(true);
  for (int i = 1; i <= 6; ++i) selected.push_back(Add(("127.0.1." + std::to_string(i)).c_str(), static_cast<std::uint8_t>(i)));
  // The first device accepts the password, the second refuses it; the
  // other four are still waiting in the queue when the user cancels.
  jobs.results[{selected[0], core::op::kLogin}] = 1;
  jobs.results[{selected[1], core::op::kLogin}] = -1;
  ticks = 2;
  commands.Unlock();
  const std::vector<std::string> texts = LogTexts();
  const auto count = [&](const char* prefix) {
    return std::count_if(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(prefix, 0) == 0; });
  };
  EXPECT_EQ(count("Unlock Ok:"), 1);
  EXPECT_EQ(count("Unlock Fail:"), 1);  // the device that refused, not the four never tried
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_EQ(boxes.Last(), "Process Abort.");
  // Run to its end, the same unlock reports every device.
  jobs.jobs.clear();
  jobs.finish_with = -2;
  ticks = 100;
  log.Clear();
  commands.Unlock();
  const std::vector<std::string> all = LogTexts();
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const std::string& t) { return t.rfind("Unlock", 0) == 0; }), 6);
}

}  // namespace
}  // namespace lv::ui
