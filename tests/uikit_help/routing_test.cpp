// The class library's help requests on their way to the help hook: the
// help manager's questions, the viewer, selector and tester of
// D6OnHelpFix, and F1 in controls, forms and menus (offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include "lvadmin/uikit/help/d6_on_help_fix.h"
#include "lvadmin/uikit/help/f1_help_filter.h"
#include "tests/support/qt_app.h"

namespace lv::uikit {
namespace {

// Every application help command, as the help hook would see it.
struct Command {
  // Help command code the hook received, compared against constants such as HELP_CONTEXT, HELP_KEY
  // and HELP_INDEX.
  std::uint16_t command;
  // Raw command argument: the context number for HELP_CONTEXT, the packed position for
  // HELP_SETPOPUP_POS, a pointer to text for HELP_KEY.
  std::uintptr_t data;
  std::string text;  // the keyword of HELP_KEY
  // Whether a global WinHelp tester was set at the moment the hook ran, which shows when the
  // tester is taken away around a command.
  bool tester_installed;
  // The defaulted equality compares all four fields, so an expected Command must also match the
  // text and the tester state.
  bool operator==(const Command&) const = default;
};

class RoutingTest : public lvtest::WithQtApp<> {
 protected:
  // The F1 filter goes onto the shared application once per suite, while the help fix is set up
  // and torn down around each test.
  static void SetUpTestSuite() {
    WithQtApp::SetUpTestSuite();
    InstallF1HelpFilter(*app_);
  }
  void SetUp() override {
    InitD6OnHelpFix();
    AppHelp().SetOnHelp({this, [this](std::uint16_t command, std::uintptr_t data, bool& call_help) {
                           std::string text;
                           // Only HELP_KEY carries a C string in data, so the keyword is copied
                           // here while the hook runs; other commands carry plain numbers.
                           if (command == HELP_KEY) text = reinterpret_cast<const char*>(data);
                           commands.push_back({command, data, text, GlobalWinHelpTester() != nullptr});
                           // Clearing call_help and returning true report the command as handled
                           // by the hook.
                           call_help = false;
                           return true;
                         }});
  }
  void TearDown() override {
    // The hook captures this, so it is cleared before the fixture goes away.
    AppHelp().SetOnHelp({});
    FinalizeD6OnHelpFix();
  }
  // Puts x in the low 16 bits and y in the next 16, each cut to 16 bits; for example (40, 30)
  // packs to 40 | 30 << 16 = 1966120.
  static std::uintptr_t Packed(QPoint p) {
    return static_cast<std::uint16_t>(p.x()) | (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(p.y())) << 16);
  }
  std::vector<Command> commands;
};

TEST_F(RoutingTest, TheViewerAnswersTheManagersQuestions) {
  const std::shared_ptr<THTMLHelpViewer> viewer = D6Viewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->GetViewerName(), "D6OnHelpFix");
  // The viewer claims one match for any keyword at all.
  EXPECT_EQ(viewer->UnderstandsKeyword("anything"), 1);
  EXPECT_EQ(viewer->GetHelpStrings("Ports"), (std::vector<std::string>{"D6OnHelpFix: Ports"}));
  EXPECT_TRUE(viewer->CanShowTableOfContents());
  EXPECT_TRUE(viewer->UnderstandsTopic("x"));
  EXPECT_TRUE(viewer->UnderstandsContext(5, ""));
  EXPECT_EQ(viewer->Manager(), &AppHelp().HelpSystem());
  EXPECT_EQ(AppHelp().HelpSystem().ViewerCount(), 1u);

  THelpSelector selector;
  EXPECT_EQ(selector.SelectKeyword({"a", "b"}), 0);
  // The expected index is the last entry named D6OnHelpFix (3 here), and 0 when no entry has that
  // name.
  EXPECT_EQ(selector.TableOfContents({"x", "D6OnHelpFix", "y", "D6OnHelpFix", "z"}), 3);
  EXPECT_EQ(selector.TableOfContents({"x", "y"}), 0);

  const std::shared_ptr<TWinHelpTester> tester = D6Tester();
  // The tester turns down every request it is asked about.
  EXPECT_FALSE(tester->CanShowALink("a", "f"));
  EXPECT_FALSE(tester->CanShowTopic("a", "f"));
  EXPECT_FALSE(tester->CanShowContext(1, "f"));
  EXPECT_TRUE(tester->GetHelpStrings("a").empty());
  EXPECT_EQ(tester->GetHelpPath(), "");
  // The default help file follows AppHelp().HelpFile, which is cleared afterwards so later tests
  // see it empty.
  AppHelp().HelpFile = "app.chm";
  EXPECT_EQ(tester->GetDefaultHelpFile(), "app.chm");
  AppHelp().HelpFile.clear();
}

TEST_F(RoutingTest, EveryKindOfRequestBecomesAnApplicationHelpCommand) {
  const std::string long_keyword(300, 'k');  // no fixed buffer to overflow
  EXPECT_TRUE(AppHelp().HelpContext(1007));
  EXPECT_TRUE(AppHelp().HelpKeyword(long_keyword));
  EXPECT_TRUE(AppHelp().HelpSystem().ShowTopicHelp("Mapping", ""));
  EXPECT_TRUE(AppHelp().HelpShowTableOfContents());
  ASSERT_EQ(commands.size(), 4u);
  // The tester is out of the way while the context command runs.
  EXPECT_EQ(commands[0], (Command{HELP_CONTEXT, 1007, "", false}));
  EXPECT_EQ(commands[1].command, HELP_KEY);
  EXPECT_EQ(commands[1].text, long_keyword);
  // The topic request reaches the hook as text made of the topic name followed by "zzz".
  EXPECT_EQ(commands[2].text, "Mappingzzz");
  // Unlike the context command, the contents command runs with the tester in place.
  EXPECT_EQ(commands[3], (Command{HELP_INDEX, 0, "", true}));
  EXPECT_EQ(GlobalWinHelpTester(), D6Tester());
}

TEST_F(RoutingTest, TesterIsInstalledOnlyWhereNoneIsAndRemovedOnlyWhenItIsOurs) {
  EXPECT_EQ(GlobalWinHelpTester(), D6Tester());
  // Disabling removes the tester only while it is the fix's own; enabling does nothing while
  // another tester is set.
  WinHelpTester_Enable(false);
  EXPECT_EQ(GlobalWinHelpTester(), nullptr);
  auto other = std::make_shared<TWinHelpTester>(nullptr);
  GlobalWinHelpTester() = other;
  WinHelpTester_Enable(true);
  EXPECT_EQ(GlobalWinHelpTester(), other);
  WinHelpTester_Enable(false);
  EXPECT_EQ(GlobalWinHelpTester(), other);
  // A context request leaves someone else's tester where it is.
  AppHelp().HelpContext(1);
  EXPECT_EQ(GlobalWinHelpTester(), other);
  // Cleared so that no foreign tester is left for the next test.
  GlobalWinHelpTester().reset();
}

TEST_F(RoutingTest, FinalizationReleasesTheViewerFromTheManager) {
  // TearDown finalizes again after this, so finalizing twice must be harmless.
  FinalizeD6OnHelpFix();
  EXPECT_EQ(AppHelp().HelpSystem().ViewerCount(), 0u);
  EXPECT_EQ(GlobalWinHelpTester(), nullptr);
  // With the viewer released, a context request fails and never reaches the hook.
  EXPECT_FALSE(AppHelp().HelpContext(1));
  EXPECT_TRUE(commands.empty());
  // Set up again so that TearDown acts on an initialized fix.
  InitD6OnHelpFix();
}

TEST_F(RoutingTest, F1InAControlWalksUpToTheFirstWithHelpAndSetsThePopupPositionFirst) {
  QDialog form;
  form.setProperty("helpContext", 2003);
  auto* layout = new QVBoxLayout(&form);
  auto* edit = new QLineEdit(&form);
  layout->addWidget(edit);
  // Moved so that the packed popup position below is not zero.
  form.move(40, 30);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_F1);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].command, HELP_SETPOPUP_POS);
  // The popup position is the global top-left corner of the widget whose help is used, here the
  // form.
  EXPECT_EQ(commands[0].data, Packed(form.mapToGlobal(QPoint(0, 0))));
  EXPECT_EQ(commands[1], (Command{HELP_CONTEXT, 2003, "", false}));

  // The control's own help wins over its form's.
  commands.clear();
  edit->setProperty("helpContext", 1001);
  QTest::keyClick(edit, Qt::Key_F1);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].data, Packed(edit->mapToGlobal(QPoint(0, 0))));
  EXPECT_EQ(commands[1].data, 1001u);

  // Keyword help.
  commands.clear();
  // A helpType of "keyword" switches F1 from context help to keyword help.
  edit->setProperty("helpType", "keyword");
  edit->setProperty("helpKeyword", "Port settings");
  QTest::keyClick(edit, Qt::Key_F1);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[1].command, HELP_KEY);
  EXPECT_EQ(commands[1].text, "Port settings");

  // F1 with a modifier is not help.
  commands.clear();
  QTest::keyClick(edit, Qt::Key_F1, Qt::ShiftModifier);
  EXPECT_TRUE(commands.empty());
}

TEST_F(RoutingTest, F1WithoutHelpAnywhereAsksForTheContentsAndSetsNoPosition) {
  QDialog form;
  auto* edit = new QLineEdit(&form);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_F1);
  ASSERT_EQ(commands.size(), 1u);
  // Without any help on the way up there is no popup position, only a contents request.
  EXPECT_EQ(commands[0], (Command{HELP_INDEX, 0, "", true}));
  EXPECT_EQ(HelpForF1(edit).HasHelp(), false);
}

TEST_F(RoutingTest, F1InAnOpenMenuTakesTheActiveItemThenTheMenu) {
  QWidget window;
  window.setProperty("helpContext", 1001);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QMenu menu(&window);
  menu.setProperty("helpContext", 1005);
  QAction* plain = menu.addAction("Go");
  QAction* own = menu.addAction("Settings");
  own->setProperty("helpContext", 2002);
  menu.popup(window.mapToGlobal(QPoint(5, 5)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  menu.setActiveAction(own);
  // An active item with its own context wins over the menu's; an item without one falls back to
  // the menu's 1005, not to the window's 1001.
  EXPECT_EQ(HelpForF1(&window).context, 2002);
  menu.setActiveAction(plain);
  EXPECT_EQ(HelpForF1(&window).context, 1005);
  QTest::keyClick(&menu, Qt::Key_F1);
  ASSERT_FALSE(commands.empty());
  // The last command is checked because a popup position may come before it.
  EXPECT_EQ(commands.back(), (Command{HELP_CONTEXT, 1005, "", false}));
  // The menu closes for the help window.
  EXPECT_FALSE(menu.isVisible());
}

}  // namespace
}  // namespace lv::uikit
