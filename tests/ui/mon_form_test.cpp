// The Monitor Settings dialog (Tm_mon_form) offscreen: its lists and move
// buttons, the period checks, Load Default, the alarm controls, Browse and
// Try play.
#include <gtest/gtest.h>

#include <QTest>

#include "lvadmin/ui/forms/mon_form.h"
#include "tests/ui/qt_app_fixture.h"

namespace lv::ui {
namespace {

// Collects the list's item texts from top to bottom, so one expectation compares a whole list,
// order included.
std::vector<std::string> Texts(const QListWidget* box) {
  std::vector<std::string> texts;
  for (int i = 0; i < box->count(); ++i) texts.push_back(box->item(i)->text().toStdString());
  return texts;
}

// Settings, boxes and sound belong to the fixture and outlast each form. A setting made before
// Open is what the form reads, and boxes.shown keeps growing across Opens until a test clears it.
class MonFormTest : public test::QtAppTest {
 protected:
  // Each call assigns a new form to `form`, which destroys the one opened before, so a reference
  // from an earlier Open must not be used after the next. is_port is set before SetItems because
  // the two tables differ: the server table yields 5 items, the port table 15.
  MonForm& Open(bool is_port, std::vector<std::int32_t> items, bool box = false, bool music = false) {
    form = std::make_unique<MonForm>(settings, boxes, sound);
    form->Logic().is_port = is_port;
    form->Logic().SetItems(std::move(items));
    form->m_box->setChecked(box);
    form->m_music->setChecked(music);
    // A valid period, so OK passes the period check unless a test types another value.
    form->m_mon_period->setText("3");
    form->show();
    return *form;
  }

  core::ProgramSettings settings;
  test::ScriptedBoxes boxes;
  test::FakeSound sound;
  std::unique_ptr<MonForm> form;
};

TEST_F(MonFormTest, FirstStartListsAndTheFormsNames) {
  MonForm& server = Open(false, {0, 2, 1, 3});
  EXPECT_EQ(server.objectName(), "m_mon_form");
  EXPECT_EQ(server.windowTitle(), "Monitor Settings");
  EXPECT_EQ(server.size(), QSize(498, 356));
  // The form, its page control and the Load Default button all carry the server page's context;
  // the port form below carries 2003 on the same three.
  EXPECT_EQ(server.property("helpContext").toInt(), 2002);
  EXPECT_EQ(server.PageControl1->property("helpContext").toInt(), 2002);
  EXPECT_EQ(server.m_default->property("helpContext").toInt(), 2002);
  EXPECT_EQ(server.PageControl1->count(), 3);
  EXPECT_EQ(server.PageControl1->tabText(0), "Monitor Items");
  EXPECT_EQ(server.GroupBox2->title(), "Monitor and Port Monitor Message Box Setting  ");
  EXPECT_TRUE(server.m_log->isHidden());
  EXPECT_TRUE(server.m_log->isChecked());
  // The chosen list keeps the order of the ids given (0, 2, 1, 3); the table's remaining item
  // stays in the source list.
  EXPECT_EQ(Texts(server.DstList), (std::vector<std::string>{"Model", "MAC Address", "IP Address", "Alive"}));
  EXPECT_EQ(Texts(server.SrcList), std::vector<std::string>{"COM Number"});

  MonForm& port = Open(true, {0, 2, 1, 3, 4, 5});
  // F1 anywhere in the Port Monitor's settings shows its own page.
  EXPECT_EQ(port.property("helpContext").toInt(), 2003);
  EXPECT_EQ(port.PageControl1->property("helpContext").toInt(), 2003);
  EXPECT_EQ(port.m_default->property("helpContext").toInt(), 2003);
  // Six chosen plus nine in the source make the 15 port items that IncAll moves in the next test.
  EXPECT_EQ(Texts(port.DstList), (std::vector<std::string>{"Model", "MAC Address", "IP Address", "Port", "OP Mode", "Alive"}));
  EXPECT_EQ(Texts(port.SrcList), (std::vector<std::string>{"Conn Status", "Remote IP", "Serial", "Line Status",
                                                           "Tx/Rx after Conn.", "Tx/Rx after Mon", "Tx/Rx Throu.",
                                                           "Tx/Rx Intv Throu.", "COM Number"}));
  EXPECT_TRUE(port.IncludeBtn->isEnabled());
  EXPECT_TRUE(port.ExcludeBtn->isEnabled());
}

TEST_F(MonFormTest, MoveButtonsAndDoubleClicks) {
  MonForm& f = Open(true, {0, 2, 1, 3, 4, 5});
  // All nine source items join the six chosen. With the source empty, its two buttons are
  // disabled.
  f.IncAllBtn->click();
  EXPECT_EQ(f.SrcList->count(), 0);
  EXPECT_EQ(f.DstList->count(), 15);
  EXPECT_FALSE(f.IncludeBtn->isEnabled());
  EXPECT_FALSE(f.IncAllBtn->isEnabled());
  EXPECT_TRUE(f.ExcludeBtn->isEnabled());
  EXPECT_TRUE(f.ExcAllBtn->isEnabled());

  f.ExcAllBtn->click();
  EXPECT_EQ(f.DstList->count(), 0);
  EXPECT_FALSE(f.ExcludeBtn->isEnabled());
  EXPECT_TRUE(f.IncludeBtn->isEnabled());
  // Nothing selected: ">" moves nothing and selects the first item.
  f.SrcList->setCurrentRow(-1);
  // The logic keeps a selection apart from the widget's row, so both are cleared before Include.
  f.Logic().Select(MonList::kSource, -1);
  f.IncludeBtn->click();
  EXPECT_EQ(f.DstList->count(), 0);
  EXPECT_EQ(f.SrcList->currentRow(), 0);
  // The user picks "Alive" and double-clicks it over.
  f.SrcList->setCurrentRow(5);
  // Emitting the signal stands in for the double-click. The source row stays at 5, now on the item
  // that moved into Alive's place.
  emit f.SrcList->itemDoubleClicked(f.SrcList->item(5));
  EXPECT_EQ(Texts(f.DstList), std::vector<std::string>{"Alive"});
  EXPECT_EQ(f.SrcList->currentRow(), 5);
  f.DstList->setCurrentRow(0);
  emit f.DstList->itemDoubleClicked(f.DstList->item(0));
  EXPECT_EQ(f.DstList->count(), 0);
  EXPECT_EQ(Texts(f.SrcList).back(), "Alive");  // at the end until the next show
}

TEST_F(MonFormTest, UpOnTheFirstAndDownOnTheLastItemDoNothing) {
  MonForm& f = Open(false, {0, 2, 1, 3});
  const std::vector<std::string> start = Texts(f.DstList);
  EXPECT_TRUE(f.m_up->isEnabled());
  EXPECT_TRUE(f.m_down->isEnabled());
  f.DstList->setCurrentRow(0);
  f.m_up->click();
  EXPECT_EQ(Texts(f.DstList), start);
  f.DstList->setCurrentRow(3);
  f.m_down->click();
  EXPECT_EQ(Texts(f.DstList), start);
  // Row 3 is still current, so Up swaps Alive with IP Address, and the selection follows to row 2.
  f.m_up->click();
  EXPECT_EQ(Texts(f.DstList), (std::vector<std::string>{"Model", "MAC Address", "Alive", "IP Address"}));
  EXPECT_EQ(f.DstList->currentRow(), 2);
}

TEST_F(MonFormTest, PeriodsOutside1To99AreRefusedOnTheGeneralPage) {
  // Each value gets a fresh form: 0 and -1 are below the range, while "ab" and the empty text are
  // not numbers.
  for (const char* bad : {"0", "-1", "ab", ""}) {
    MonForm& f = Open(false, {0, 3});
    f.m_mon_period->setText(bad);
    boxes.shown.clear();
    f.m_okbtn->click();
    ASSERT_EQ(boxes.shown.size(), 1u) << bad;
    // The program's text, then the field and its range.
    EXPECT_EQ(boxes.shown[0].text, "Invalid settings.\nRefresh Rate (1-99)");
    EXPECT_TRUE(f.isVisible()) << bad;
    // The refusal leaves the dialog open and switches to TabSheet2, where the period field is.
    EXPECT_EQ(f.PageControl1->currentWidget(), f.TabSheet2);
  }
  // Both ends of the range pass: no message appears, the dialog closes and its result is 1.
  for (const char* good : {"1", "99"}) {
    MonForm& f = Open(false, {0, 3});
    f.m_mon_period->setText(good);
    boxes.shown.clear();
    f.m_okbtn->click();
    EXPECT_TRUE(boxes.shown.empty()) << good;
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), 1);
  }
  // The field takes two characters.
  MonForm& f = Open(false, {0, 3});
  f.m_mon_period->clear();
  QTest::keyClicks(f.m_mon_period, "123");
  // The third key is dropped, so "100" cannot be typed here; the logic test checks it directly.
  EXPECT_EQ(f.m_mon_period->text(), "12");
  // No item: message 213, the dialog stays on its page.
  f.PageControl1->setCurrentIndex(0);
  // The period is still the valid 3 from Open, so only the empty chosen list is refused.
  f.ExcAllBtn->click();
  boxes.shown.clear();
  f.m_okbtn->click();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "No Monitor item is selected.");
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(f.PageControl1->currentIndex(), 0);
}

TEST_F(MonFormTest, LoadDefaultPutsTheStoredWaveFileBack) {
  settings.MonMusicFile = "/sounds/stored.wav";
  MonForm& f = Open(true, {14}, true, true);
  EXPECT_EQ(f.m_sndfile->text(), "/sounds/stored.wav");
  f.m_sndfile->setText("/sounds/typed.wav");
  f.m_mon_period->setText("42");
  // Load Default puts back the stored file in place of the typed one, and the port defaults in
  // their default order.
  f.m_default->click();
  EXPECT_EQ(f.m_sndfile->text(), "/sounds/stored.wav");
  EXPECT_EQ(Texts(f.DstList), (std::vector<std::string>{"Model", "MAC Address", "IP Address", "Port", "OP Mode", "Alive"}));
  EXPECT_EQ(f.m_mon_period->text(), "42");  // the period keeps its value
}

TEST_F(MonFormTest, WaveFileControlsFollowTheBoxThenTheMusicClicks) {
  MonForm& f = Open(false, {0}, true, false);
  // The box checked: all enabled, although the music is not.
  EXPECT_TRUE(f.m_music->isEnabled());
  EXPECT_TRUE(f.m_sndfile->isEnabled());
  EXPECT_TRUE(f.m_file_sel->isEnabled());
  EXPECT_TRUE(f.m_tryplay->isEnabled());
  f.m_music->click();
  EXPECT_TRUE(f.m_music->isChecked());
  EXPECT_TRUE(f.m_sndfile->isEnabled());
  // The second click unchecks the music, which disables the file edit, Browse and Try play even
  // with the box on.
  f.m_music->click();
  EXPECT_FALSE(f.m_music->isChecked());
  EXPECT_FALSE(f.m_sndfile->isEnabled());
  EXPECT_FALSE(f.m_file_sel->isEnabled());
  EXPECT_FALSE(f.m_tryplay->isEnabled());
  f.m_box->click();  // off: the music too
  EXPECT_FALSE(f.m_music->isEnabled());
  // Checking the box again enables the music and the file edit, although the music is still
  // unchecked.
  f.m_box->click();
  EXPECT_TRUE(f.m_music->isEnabled());
  EXPECT_TRUE(f.m_sndfile->isEnabled());

  // With the box off at opening, the music and its file are disabled even though the music is
  // checked.
  MonForm& off = Open(false, {0}, false, true);
  EXPECT_FALSE(off.m_music->isEnabled());
  EXPECT_FALSE(off.m_sndfile->isEnabled());
}

TEST_F(MonFormTest, BrowseAndTryPlay) {
  settings.MonMusicFile = "/sounds/stored.wav";
  MonForm& f = Open(false, {0}, true, true);
  std::optional<std::string> choice;
  std::vector<std::string> started_with;
  // Replaces the chooser so no file dialog opens. It records the name each Browse starts from and
  // returns `choice`; nullopt stands for Cancel.
  f.SetWaveChooser([&](QWidget*, const std::string& name) {
    started_with.push_back(name);
    return choice;
  });
  f.m_file_sel->click();  // cancelled
  EXPECT_EQ(f.m_sndfile->text(), "/sounds/stored.wav");
  choice = "/sounds/new.wav";
  f.m_file_sel->click();
  EXPECT_EQ(f.m_sndfile->text(), "/sounds/new.wav");
  f.m_file_sel->click();
  // Browse starts from the last confirmed choice, not from the edit's text. It starts empty twice,
  // although the edit showed the stored file, and then from the chosen file.
  EXPECT_EQ(started_with, (std::vector<std::string>{"", "", "/sounds/new.wav"}));

  f.m_tryplay->click();
  EXPECT_EQ(sound.played_once, std::vector<std::string>{"/sounds/new.wav"});
  EXPECT_EQ(sound.beeps, 0);
  f.m_sndfile->clear();
  // With the edit empty, Try play beeps instead of playing.
  f.m_tryplay->click();
  EXPECT_EQ(sound.beeps, 1);
  EXPECT_TRUE(sound.played.empty());  // never looped
}

}  // namespace
}  // namespace lv::ui
