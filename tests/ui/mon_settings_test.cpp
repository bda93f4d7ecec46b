// The Monitor Settings dialog's logic: the two lists at a first start, the
// moves and their selection, Load Default, the alarm controls' enabling,
// Browse, and OK's checks; items keep their ids when two share a text.
#include <gtest/gtest.h>

#include "lvadmin/ui/presenters/mon_settings.h"
#include "tests/support/temp_store.h"

namespace lv::ui {
namespace {

// Reduces entries to their texts, so whole lists compare in order.
std::vector<std::string> Texts(const std::vector<MonItemEntry>& entries) {
  std::vector<std::string> texts;
  for (const MonItemEntry& e : entries) texts.push_back(e.text);
  return texts;
}

class MonSettingsTest : public ::testing::Test {
 protected:
  // Each call replaces the logic. is_port is set before SetItems, and Show then builds both lists
  // from the items.
  MonSettingsLogic& Open(bool is_port, std::vector<std::int32_t> items) {
    logic = std::make_unique<MonSettingsLogic>(texts, settings);
    logic->is_port = is_port;
    logic->SetItems(std::move(items));
    logic->Show();
    return *logic;
  }
  std::vector<std::string> Source() const { return Texts(logic->Items(MonList::kSource)); }
  std::vector<std::string> Chosen() const { return Texts(logic->Items(MonList::kSelected)); }

  // The program's own message texts, which supply the item names expected below.
  const core::MessageTexts& texts = core::ProcessTexts();
  core::ProgramSettings settings;
  std::unique_ptr<MonSettingsLogic> logic;
};

TEST_F(MonSettingsTest, FirstStartListsTheDefaultItemsAndTheRestInTableOrder) {
  // The server table has five items: four are chosen by ids 0, 2, 1, 3, in that order, and COM
  // Number is left over.
  MonSettingsLogic& server = Open(false, {0, 2, 1, 3});
  EXPECT_EQ(server.HelpContext(), 2002);
  EXPECT_EQ(Chosen(), (std::vector<std::string>{"Model", "MAC Address", "IP Address", "Alive"}));
  EXPECT_EQ(Source(), std::vector<std::string>{"COM Number"});
  MonSettingsLogic& port = Open(true, {0, 2, 1, 3, 4, 5});
  EXPECT_EQ(port.HelpContext(), 2003);
  EXPECT_EQ(Chosen(), (std::vector<std::string>{"Model", "MAC Address", "IP Address", "Port", "OP Mode", "Alive"}));
  EXPECT_EQ(Source(), (std::vector<std::string>{"Conn Status", "Remote IP", "Serial", "Line Status",
                                                "Tx/Rx after Conn.", "Tx/Rx after Mon", "Tx/Rx Throu.",
                                                "Tx/Rx Intv Throu.", "COM Number"}));
  // Ids the table does not hold are left out.
  Open(false, {9, 3, -1});
  // Ids 9 and -1 are dropped. Of the five items, only Alive is chosen and the other four stay in
  // the source.
  EXPECT_EQ(Chosen(), std::vector<std::string>{"Alive"});
  EXPECT_EQ(Source().size(), 4u);
}

TEST_F(MonSettingsTest, MovesTakeTheSelectedItemToTheEndOfTheOtherList) {
  MonSettingsLogic& m = Open(true, {0, 2, 1, 3, 4, 5});
  // Nothing selected: ">" moves nothing and selects the first item.
  m.Include();
  EXPECT_EQ(Chosen().size(), 6u);
  // Include with no selection selects source row 0 and gives that list the focus.
  EXPECT_EQ(m.Selected(MonList::kSource), 0);
  EXPECT_EQ(m.Focus(), MonList::kSource);
  m.Select(MonList::kSource, 2);  // "Serial"
  m.Include();
  EXPECT_EQ(Chosen().back(), "Serial");
  EXPECT_EQ(Source()[2], "Line Status");
  EXPECT_EQ(m.Selected(MonList::kSource), 2);  // the item that took its place
  m.Select(MonList::kSelected, 0);  // "Model"
  m.Exclude();
  EXPECT_EQ(Source().back(), "Model");  // not re-sorted until the next show
  EXPECT_EQ(Chosen().front(), "MAC Address");
  // Exclude moves the focus to the chosen list it acted on.
  EXPECT_EQ(m.Focus(), MonList::kSelected);

  // After one move each way the lists still hold nine and six. IncludeAll takes all nine, leaving
  // 15 chosen and no source selection.
  m.IncludeAll();
  EXPECT_TRUE(Source().empty());
  EXPECT_EQ(Chosen().size(), 15u);
  EXPECT_FALSE(m.IncludeEnabled());
  EXPECT_TRUE(m.ExcludeEnabled());
  EXPECT_EQ(m.Selected(MonList::kSource), -1);
  m.ExcludeAll();
  EXPECT_TRUE(Chosen().empty());
  EXPECT_FALSE(m.ExcludeEnabled());
  EXPECT_TRUE(m.IncludeEnabled());
}

TEST_F(MonSettingsTest, UpOnTheFirstAndDownOnTheLastDoNothing) {
  MonSettingsLogic& m = Open(false, {0, 2, 1, 3});
  const std::vector<std::string> start = Chosen();
  m.Select(MonList::kSelected, 0);
  m.Up();
  EXPECT_EQ(Chosen(), start);
  m.Select(MonList::kSelected, 3);
  m.Down();
  EXPECT_EQ(Chosen(), start);
  // Row 3 is still selected after the refused Down, so Up swaps Alive with IP Address and the
  // selection moves to row 2.
  m.Up();
  EXPECT_EQ(Chosen(), (std::vector<std::string>{"Model", "MAC Address", "Alive", "IP Address"}));
  EXPECT_EQ(m.Selected(MonList::kSelected), 2);
  m.Select(MonList::kSelected, 0);
  // Down on row 0 swaps Model with MAC Address, and the selection follows to row 1.
  m.Down();
  EXPECT_EQ(Chosen(), (std::vector<std::string>{"MAC Address", "Model", "Alive", "IP Address"}));
  EXPECT_EQ(m.Selected(MonList::kSelected), 1);
  // Nothing selected: nothing moves.
  m.Select(MonList::kSelected, -1);
  m.Up();
  m.Down();
  EXPECT_EQ(Chosen(), (std::vector<std::string>{"MAC Address", "Model", "Alive", "IP Address"}));
}

TEST_F(MonSettingsTest, LoadDefaultRestoresTheDefaultItems) {
  // Ids 14 and 9 give way to the port defaults, and GetItems reflects them without an OK.
  MonSettingsLogic& m = Open(true, {14, 9});
  m.LoadDefault();
  EXPECT_EQ(m.GetItems(), (std::vector<std::int32_t>{0, 2, 1, 3, 4, 5}));
  EXPECT_EQ(Chosen().size(), 6u);
  // LoadDefault reads is_port when it is called, so switching the flag without reopening gives the
  // server defaults.
  m.is_port = false;
  m.LoadDefault();
  EXPECT_EQ(m.GetItems(), (std::vector<std::int32_t>{0, 2, 1, 3}));
}

TEST_F(MonSettingsTest, AlarmControlsFollowTheBoxThenTheMusicClicks) {
  MonSettingsLogic& m = Open(false, {0});
  // Opened with the box checked and the music unchecked: all enabled.
  m.BoxChanged(true);
  EXPECT_TRUE(m.MusicEnabled());
  EXPECT_TRUE(m.WaveFileEnabled());
  m.MusicClicked(true);
  EXPECT_TRUE(m.WaveFileEnabled());
  // Unchecking the music disables only the wave file; the music stays enabled while the box is on.
  m.MusicClicked(false);
  EXPECT_TRUE(m.MusicEnabled());
  EXPECT_FALSE(m.WaveFileEnabled());
  m.BoxChanged(false);
  EXPECT_FALSE(m.MusicEnabled());
  EXPECT_FALSE(m.WaveFileEnabled());
}

TEST_F(MonSettingsTest, ACancelledBrowseKeepsTheEditAConfirmedOneIsRemembered) {
  MonSettingsLogic& m = Open(false, {0});
  // Browsed returns the confirmed choice, or on cancel the edit's text unchanged. WaveName starts
  // empty and changes only on a confirmed choice.
  EXPECT_EQ(m.Browsed(std::nullopt, "stored.wav"), "stored.wav");
  EXPECT_EQ(m.WaveName(), "");
  EXPECT_EQ(m.Browsed(std::string("/sounds/alarm.wav"), "stored.wav"), "/sounds/alarm.wav");
  EXPECT_EQ(m.WaveName(), "/sounds/alarm.wav");
  EXPECT_EQ(m.Browsed(std::nullopt, "typed.wav"), "typed.wav");
  EXPECT_EQ(m.WaveName(), "/sounds/alarm.wav");
}

TEST_F(MonSettingsTest, OkRefusesNoItemsAndPeriodsOutside1To99) {
  MonSettingsLogic& m = Open(false, {0, 3});
  // The period must be a whole number from 1 to 99, so 100 and 1.5 are refused along with the
  // non-numbers.
  for (const char* bad : {"0", "-1", "ab", "", "100", "1.5"}) {
    EXPECT_EQ(m.Ok(bad), MonSettingsLogic::OkCheck::kBadPeriod) << bad;
  }
  // A leading zero is accepted. After these OKs, the items read back as 0 and 3.
  for (const char* good : {"1", "99", "07"}) EXPECT_EQ(m.Ok(good), MonSettingsLogic::OkCheck::kOk) << good;
  EXPECT_EQ(m.GetItems(), (std::vector<std::int32_t>{0, 3}));
  m.ExcludeAll();
  // The period is valid, so the refusal comes from the empty list alone; GetItems is empty because
  // OK rebuilt it even while refusing.
  EXPECT_EQ(m.Ok("5"), MonSettingsLogic::OkCheck::kNoItems);
  EXPECT_TRUE(m.GetItems().empty());  // rebuilt by every OK
  // A period field that is not offered is not checked.
  m.IncludeAll();
  // nullopt means no period field is offered, so only the items are checked.
  EXPECT_EQ(m.Ok(std::nullopt), MonSettingsLogic::OkCheck::kOk);
}

TEST_F(MonSettingsTest, ItemsNamedAlikeKeepTheirIds) {
  lvtest::ScopedStore store;
  core::MessageTexts named(lvtest::MakeTempDir("monsettings"));
  // A message file that names "Alive" and "Model" alike.
  named.WriteSectionText("Column String", "15", "Model");
  logic = std::make_unique<MonSettingsLogic>(named, settings);
  logic->is_port = false;
  logic->SetItems({3});
  logic->Show();
  EXPECT_EQ(Chosen(), std::vector<std::string>{"Model"});
  EXPECT_EQ(logic->Ok("3"), MonSettingsLogic::OkCheck::kOk);
  // Ids come from the entries, not from a lookup by text, so the shared text does not add id 0.
  EXPECT_EQ(logic->GetItems(), std::vector<std::int32_t>{3});  // Alive only, not Model too
  logic->Select(MonList::kSource, 0);                          // the table's "Model" (id 0)
  logic->Include();
  EXPECT_EQ(logic->Ok("3"), MonSettingsLogic::OkCheck::kOk);
  // The table's own Model keeps id 0 and is appended after id 3.
  EXPECT_EQ(logic->GetItems(), (std::vector<std::int32_t>{3, 0}));
}

}  // namespace
}  // namespace lv::ui
