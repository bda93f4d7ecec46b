// TXPMenu's instances and forms: the main instance styles every form (a
// form made later one turn of the event loop after it is created), a second
// instance takes its dialog back, the hand-over, and the faults of the
// component's life: destruction order, empty menu bars, one tracker per
// control, dying forms.
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <memory>

#include "lvadmin/uikit/library_class.h"
#include "lvadmin/uikit/xp_item_hook.h"
#include "tests/uikit/flat_look_fixture.h"

namespace lv::uikit {
namespace {

using test::FlatLookTest;

// Returns the instance behind a control's tracker, or nullptr when the control has none, so a
// single value shows both whether a control is styled and which instance styled it.
TXPMenu* TrackerMenu(const QWidget* w) {
  const TControlSubClass* t = TControlSubClass::Of(w);
  return t != nullptr ? t->Menu() : nullptr;
}

// Nothing else in this test creates an instance, so this one reports itself main even though it is
// not yet active. Every expectation here is a default that a settings change would break.
TEST_F(FlatLookTest, ConstructorDefaults) {
  QWidget form;
  auto* look = new TXPMenu(&form);
  EXPECT_FALSE(look->Active());
  EXPECT_EQ(look->Form(), &form);
  EXPECT_EQ(look->DimLevel(), 30);
  EXPECT_EQ(look->GrayLevel(), 10);
  EXPECT_EQ(look->IconWidth(), 24);
  EXPECT_TRUE(look->DrawSelect());
  EXPECT_TRUE(look->UseSystemColors());
  EXPECT_FALSE(look->UseDimColor());
  EXPECT_FALSE(look->OverrideOwnerDraw());
  EXPECT_FALSE(look->Gradient());
  EXPECT_FALSE(look->FlatMenu());
  EXPECT_FALSE(look->AutoDetect());
  EXPECT_FALSE(look->DrawMenuBar());
  EXPECT_FALSE(look->DisableSubclassing());
  EXPECT_EQ(look->Containers(), XPContainers::All());
  EXPECT_EQ(look->Controls(), XPControls::All());
  EXPECT_EQ(look->ColorSettings().select_color, XPColor::Of(SystemColor::kHighlight));
  EXPECT_EQ(look->ColorSettings().disabled_color, XPColor::Of(SystemColor::kInactiveCaption));
  EXPECT_EQ(look->Font(), QApplication::font("QMenu"));
  // The working colours come from the pinned palette.
  EXPECT_EQ(look->Colors().fill, (Rgb{249, 248, 247}));
  // Both expected fills come from the fixture's pinned palette, not from the desktop. Changing
  // PinnedPalette moves these numbers.
  EXPECT_EQ(look->Colors().selection_fill, (Rgb{177, 185, 207}));
  EXPECT_TRUE(look->GetIsMainXPMenu());
  // Confirms that the suite setup installed the flat style before any instance was made.
  EXPECT_EQ(QApplication::style()->objectName(), "FlatStyle");
}

// CreateMainWindowLook returns an instance that is already active, named XPMenu1 and parented to
// the form, so findChild can locate it. It also carries a 12-pixel menu font.
TEST_F(FlatLookTest, TheMainWindowInstanceIsConfiguredAndActive) {
  QMainWindow form;
  TXPMenu* look = CreateMainWindowLook(&form);
  EXPECT_EQ(look->objectName(), "XPMenu1");
  EXPECT_TRUE(look->Active());
  EXPECT_EQ(look->IconWidth(), 24);
  EXPECT_EQ(look->Font().pixelSize(), 12);
  EXPECT_EQ(look->Controls(), XPControls::All());
  EXPECT_EQ(form.findChild<TXPMenu*>("XPMenu1"), look);
}

// SetActive styles the instance's own form at once. Other top-level forms, such as this dialog,
// are collected only on a later turn of the event loop.
TEST_F(FlatLookTest, TheMainInstanceStylesItsFormAtOnceAndEveryOtherFormWhenLoaded) {
  QWidget main_form;
  auto* edit_a = new QLineEdit(&main_form);
  QDialog other;
  auto* edit_b = new QLineEdit(&other);
  auto* look = new TXPMenu(&main_form);
  look->SetActive(true);
  EXPECT_EQ(TrackerMenu(edit_a), look);
  EXPECT_EQ(TrackerMenu(edit_b), nullptr);
  // This one turn is what brings the dialog's edit under the main instance.
  Turn();
  EXPECT_EQ(TrackerMenu(edit_b), look);
  EXPECT_TRUE(look->StyledForms().contains(&other));
}

// The first Turn settles the start-up collection. The dialog made after it is only queued until
// the next turn, which styles it and empties the queue.
TEST_F(FlatLookTest, AFormMadeLaterIsStyledAfterOneTurnOfTheEventLoop) {
  QWidget main_form;
  TXPMenu* look = CreateMainWindowLook(&main_form);
  Turn();
  auto dialog = std::make_unique<QDialog>();
  auto* edit = new QLineEdit(dialog.get());
  auto* layout = new QVBoxLayout(dialog.get());
  layout->addWidget(edit);
  EXPECT_EQ(TrackerMenu(edit), nullptr);
  EXPECT_TRUE(look->QueuedForms().contains(dialog.get()));
  Turn();
  EXPECT_EQ(TrackerMenu(edit), look);
  EXPECT_TRUE(look->QueuedForms().isEmpty());
  EXPECT_TRUE(look->StyledForms().contains(dialog.get()));
  // A pop-up menu is no form.
  QMenu popup;
  EXPECT_FALSE(look->QueuedForms().contains(&popup));
}

// Constructing a second instance on a dialog that the main one already styles takes that dialog
// back at once. The edit loses its tracker before the second instance is even active, and the
// dialog leaves the main instance's list.
TEST_F(FlatLookTest, ASecondInstanceOnADialogTakesItsFormBackAndStylesOnlyThat) {
  QWidget main_form;
  auto* main_look = new TXPMenu(&main_form);
  main_look->SetActive(true);
  QDialog dialog;
  auto* edit = new QLineEdit(&dialog);
  Turn();
  ASSERT_EQ(TrackerMenu(edit), main_look);

  auto* second = new TXPMenu(&dialog);
  EXPECT_FALSE(second->GetIsMainXPMenu());
  EXPECT_TRUE(second->DisableSubclassing());
  EXPECT_EQ(TControlSubClass::Of(edit), nullptr);
  EXPECT_FALSE(main_look->StyledForms().contains(&dialog));
  second->SetActive(true);
  EXPECT_EQ(TrackerMenu(edit), second);

  // The main instance does not take it again, and the second one stays
  // confined to its dialog while another instance is main.
  main_look->CollectForms();
  EXPECT_EQ(TrackerMenu(edit), second);
  // The setter is refused while another instance is main, so the second instance stays confined to
  // its dialog.
  second->SetDisableSubclassing(false);
  EXPECT_TRUE(second->DisableSubclassing());
  QDialog another;
  auto* other_edit = new QLineEdit(&another);
  // Forms made later still go to the main instance, not to the second one.
  Turn();
  EXPECT_EQ(TrackerMenu(other_edit), main_look);
  EXPECT_FALSE(second->StyledForms().contains(&another));
}

// Destroying the form destroys the main instance with it. The role is empty at once, and the edit
// is unstyled during that destruction. Only the posted message, handled on the next turn, promotes
// the surviving instance, clears its confinement and restyles the orphaned dialog.
TEST_F(FlatLookTest, WhenTheMainInstanceGoesAnotherTakesOverThroughThePostedMessage) {
  auto main_form = std::make_unique<QWidget>();
  auto* main_look = new TXPMenu(main_form.get());
  main_look->SetActive(true);
  QDialog dialog;
  auto* second = new TXPMenu(&dialog);
  second->SetActive(true);
  QDialog third;
  auto* edit = new QLineEdit(&third);
  Turn();
  ASSERT_EQ(TrackerMenu(edit), main_look);

  main_form.reset();  // the main instance goes with its form
  EXPECT_EQ(TXPMenu::MainInstance(), nullptr);
  EXPECT_EQ(TControlSubClass::Of(edit), nullptr);  // unstyled before it went
  Turn();                                          // the hand-over message
  EXPECT_EQ(TXPMenu::MainInstance(), second);
  EXPECT_FALSE(second->DisableSubclassing());
  EXPECT_EQ(TrackerMenu(edit), second);
}

TEST_F(FlatLookTest, MakeMainXPMenuMovesTheMainRole) {
  QWidget a;
  auto* first = new TXPMenu(&a);
  first->SetActive(true);
  QDialog b;
  auto* second = new TXPMenu(&b);
  second->SetActive(true);
  QDialog c;
  auto* edit = new QLineEdit(&c);
  Turn();
  ASSERT_EQ(TrackerMenu(edit), first);
  // Unlike the hand-over after destruction, this moves the role with no event-loop turn. The old
  // main instance becomes confined, and the forms it styled move over.
  second->MakeMainXPMenu();
  EXPECT_TRUE(second->GetIsMainXPMenu());
  EXPECT_TRUE(first->DisableSubclassing());
  EXPECT_EQ(TrackerMenu(edit), second);
}

// Fault: destruction freed the form lists before it unstyled and unhooked.
TEST_F(FlatLookTest, DestructionUnhooksAndUnstylesEveryFormBeforeItEnds) {
  // The setup covers every kind of hook in one go: the menu bar, a menu's action, a tool bar, and
  // trackers on controls of both the main form and a separate dialog. The assertions below prove
  // each was in place before deletion.
  QMainWindow main_form;
  QMenu* file = main_form.menuBar()->addMenu("&File");
  file->addAction("E&xit");
  auto* tools = main_form.addToolBar("tools");
  tools->addAction("Go");
  auto* edit = new QLineEdit(&main_form);
  QDialog dialog;
  auto* combo = new QComboBox(&dialog);
  auto* look = new TXPMenu(&main_form);
  look->SetActive(true);
  Turn();
  ASSERT_EQ(XPItemHook::OwnerOf(main_form.menuBar()), look);
  ASSERT_EQ(XPItemHook::OwnerOf(file->menuAction()), look);
  ASSERT_EQ(XPItemHook::OwnerOf(tools), look);
  ASSERT_NE(TControlSubClass::Of(combo), nullptr);

  // After this delete, all hooks and trackers must be gone, leaving a tracker count of zero.
  delete look;
  EXPECT_EQ(XPItemHook::OwnerOf(main_form.menuBar()), nullptr);
  EXPECT_EQ(XPItemHook::OwnerOf(file->menuAction()), nullptr);
  EXPECT_EQ(XPItemHook::OwnerOf(file), nullptr);
  EXPECT_EQ(XPItemHook::OwnerOf(tools), nullptr);
  EXPECT_EQ(TControlSubClass::Of(edit), nullptr);
  EXPECT_EQ(TControlSubClass::Of(combo), nullptr);
  EXPECT_EQ(TControlSubClass::Count(), 0);
  // Its hook on the application is gone too: a new form is noticed by no one.
  QDialog later;
  auto* later_edit = new QLineEdit(&later);
  Turn();
  EXPECT_EQ(TControlSubClass::Of(later_edit), nullptr);
}

// Fault: the caption trick read past the end of a menu bar without items.
TEST_F(FlatLookTest, AnEmptyMenuBarIsStyledWithoutItsCaptionStep) {
  // The menu bar starts with no actions, yet activation must still hook it.
  QMainWindow form;
  QMenuBar* bar = form.menuBar();
  ASSERT_TRUE(bar->actions().isEmpty());
  auto* look = new TXPMenu(&form);
  look->SetActive(true);
  EXPECT_EQ(XPItemHook::OwnerOf(bar), look);
  bar->addMenu("&File");
  // Toggling with one real item runs the caption step; the bar must end with exactly that item.
  look->SetActive(false);
  look->SetActive(true);
  ASSERT_EQ(bar->actions().size(), 1);
  EXPECT_EQ(bar->actions().first()->text(), "&File");  // the blank came and went
}

// Fault: every InitItem made another tracker for a control that had one.
TEST_F(FlatLookTest, AControlKeepsOneTrackerThroughEveryRestyle) {
  QWidget form;
  auto* edit = new QLineEdit(&form);
  auto* button = new QPushButton("OK", &form);
  auto* look = new TXPMenu(&form);
  look->SetActive(true);
  // Restyling the same controls three times, through both the single-control and the whole-form
  // paths, followed by a control-set change, must still leave one tracker child per control.
  for (int i = 0; i < 3; ++i) {
    look->InitItem(edit, true, true);
    look->InitItems(&form, true, true);
  }
  look->SetXPControls(XPControls::All().Without(XPControl::kMemo));
  EXPECT_EQ(edit->findChildren<TControlSubClass*>().size(), 1);
  EXPECT_EQ(button->findChildren<TControlSubClass*>().size(), 1);
  EXPECT_EQ(TControlSubClass::Count(), 2);
  // The tracker is a child of its control, so deleting the control lowers the count.
  delete edit;  // the tracker dies with its control
  EXPECT_EQ(TControlSubClass::Count(), 1);
}

// Fault: forms were held as raw references and unstyled while dying.
TEST_F(FlatLookTest, ADyingFormIsNeverWalkedAndLeavesTheLists) {
  // The form is allocated by hand so the test can choose when it dies. The three trackers are the
  // edit, the combo box in the child dialog and the list in the separate dialog.
  auto* main_form = new QMainWindow;
  main_form->menuBar()->addMenu("&File")->addAction("E&xit");
  new QLineEdit(main_form);
  auto* child_dialog = new QDialog(main_form);
  new QComboBox(child_dialog);
  auto* look = new TXPMenu(main_form);
  look->SetActive(true);
  auto dialog = std::make_unique<QDialog>();
  new QListWidget(dialog.get());
  Turn();
  ASSERT_TRUE(look->StyledForms().contains(dialog.get()));
  ASSERT_EQ(TControlSubClass::Count(), 3);
  // The list must not keep a null entry for the destroyed dialog, and its list widget's tracker
  // goes with it.
  dialog.reset();
  EXPECT_FALSE(look->StyledForms().contains(nullptr));
  EXPECT_EQ(TControlSubClass::Count(), 2);
  // The instance ends inside its own form's destruction: it must not walk it.
  delete main_form;
  EXPECT_EQ(TXPMenu::MainInstance(), nullptr);
  EXPECT_EQ(TControlSubClass::Count(), 0);
}

// Tag 999 opts out at every level: a menu action, a control, and a container whose descendants are
// skipped as well. Untagged siblings are still styled.
TEST_F(FlatLookTest, Tag999KeepsMenusItemsControlsAndChildrenInTheStandardLook) {
  QMainWindow form;
  QMenu* file = form.menuBar()->addMenu("&File");
  QAction* open = file->addAction("&Open");
  QAction* plain = file->addAction("&Plain");
  SetTag(plain, 999);
  auto* central = new QWidget(&form);
  form.setCentralWidget(central);
  auto* edit = new QLineEdit(central);
  auto* kept = new QLineEdit(central);
  SetTag(kept, 999);
  auto* panel = new QWidget(central);
  SetTag(panel, 999);
  auto* in_kept_panel = new QLineEdit(panel);
  auto* look = new TXPMenu(&form);
  look->SetActive(true);
  EXPECT_EQ(XPItemHook::OwnerOf(open), look);
  EXPECT_EQ(XPItemHook::OwnerOf(plain), nullptr);
  EXPECT_NE(TControlSubClass::Of(edit), nullptr);
  EXPECT_EQ(TControlSubClass::Of(kept), nullptr);
  EXPECT_EQ(TControlSubClass::Of(in_kept_panel), nullptr);

  QMainWindow other;
  // Tagging the menu bar keeps the bar itself unhooked, even on a separate form with its own
  // instance.
  SetTag(other.menuBar(), 999);
  other.menuBar()->addMenu("&Help");
  auto* other_look = new TXPMenu(&other);
  other_look->SetActive(true);
  EXPECT_EQ(XPItemHook::OwnerOf(other.menuBar()), nullptr);
}

// While active, each set change restyles at once. Removing a control kind drops only those
// trackers, and removing the form container unstyles controls placed directly on the form.
TEST_F(FlatLookTest, ChangingTheControlSetWhileActiveRestylesTheFormAtOnce) {
  QWidget form;
  auto* list = new QListWidget(&form);
  auto* edit = new QLineEdit(&form);
  auto* look = new TXPMenu(&form);
  look->SetActive(true);
  ASSERT_NE(TControlSubClass::Of(list), nullptr);
  look->SetXPControls(XPControls::All().Without(XPControl::kListBox));
  EXPECT_EQ(TControlSubClass::Of(list), nullptr);
  EXPECT_NE(TControlSubClass::Of(edit), nullptr);
  look->SetXPControls(XPControls::All());
  EXPECT_NE(TControlSubClass::Of(list), nullptr);
  look->SetXPContainers(XPContainers::All().Without(XPContainer::kForm));
  EXPECT_EQ(TControlSubClass::Of(edit), nullptr);
}

// A menu item marked as painting itself is left unhooked while its siblings are hooked.
TEST_F(FlatLookTest, AnItemThatPaintsItselfKeepsItUnlessOverridden) {
  QWidget form;
  QMenu popup(&form);
  QAction* own = popup.addAction("Own");
  own->setProperty(kPaintsItselfProperty, true);
  QAction* plain = popup.addAction("Plain");
  auto* look = new TXPMenu(&form);
  look->SetActive(true);
  EXPECT_EQ(XPItemHook::OwnerOf(&popup), look);
  EXPECT_EQ(XPItemHook::OwnerOf(plain), look);
  EXPECT_EQ(XPItemHook::OwnerOf(own), nullptr);
  // The override is applied by switching the look off and on, which hooks the menu again with the
  // override in force.
  look->SetActive(false);
  look->SetOverrideOwnerDraw(true);
  look->SetActive(true);
  EXPECT_EQ(XPItemHook::OwnerOf(own), look);
}

// For tool bars and controls, setting the override and calling InitItems is enough, with no
// reactivation.
TEST_F(FlatLookTest, AControlOrToolBarThatPaintsItselfKeepsItUnlessOverridden) {
  QMainWindow form;
  auto* own_bar = form.addToolBar("own");
  own_bar->setProperty(kPaintsItselfProperty, true);
  auto* central = new QWidget;
  form.setCentralWidget(central);
  auto* own_edit = new QLineEdit(central);
  own_edit->setProperty(kPaintsItselfProperty, true);
  auto* look = new TXPMenu(&form);
  look->SetActive(true);
  EXPECT_EQ(XPItemHook::OwnerOf(own_bar), nullptr);
  EXPECT_EQ(TControlSubClass::Of(own_edit), nullptr);
  look->SetOverrideOwnerDraw(true);
  look->InitItems(&form, true, true);
  EXPECT_EQ(XPItemHook::OwnerOf(own_bar), look);
  EXPECT_NE(TControlSubClass::Of(own_edit), nullptr);
}

// Items added after activation stay unhooked until AutoDetect is on. From then on, new items are
// hooked as they are added, and ActivateMenuItem hooks one earlier item by hand.
TEST_F(FlatLookTest, AutoDetectHooksItemsAddedToAStyledMenu) {
  QWidget form;
  QMenu popup(&form);
  popup.addAction("First");
  auto* look = new TXPMenu(&form);
  look->SetActive(true);
  QAction* late = popup.addAction("Late");
  EXPECT_EQ(XPItemHook::OwnerOf(late), nullptr);
  look->SetAutoDetect(true);
  QAction* detected = popup.addAction("Detected");
  EXPECT_EQ(XPItemHook::OwnerOf(detected), look);
  look->ActivateMenuItem(late);
  EXPECT_EQ(XPItemHook::OwnerOf(late), look);
}

// With system colours off, the fixed select colour is used as it is. Each setter recomputes
// Colors() at once, and dimming replaces the fill with NewColor of that colour at level 68.
TEST_F(FlatLookTest, SettingAColourPropertyWorksTheWorkingColoursOut) {
  QWidget form;
  auto* look = new TXPMenu(&form);
  look->SetUseSystemColors(false);
  look->SetSelectColor(XPColor::Fixed({200, 0, 0}));
  EXPECT_EQ(look->Colors().selection_fill, (Rgb{200, 0, 0}));
  look->SetUseDimColor(true);
  EXPECT_EQ(look->Colors().selection_fill, NewColor({200, 0, 0}, 68));
}

// The probe replaces the environment the instance reads when it is constructed. The fixture's
// TearDown clears it, so later tests are unaffected.
TEST_F(FlatLookTest, TheDisplayDepthComesFromTheProbe) {
  TXPMenu::SetEnvironmentProbe([] {
    XPEnvironment env;
    env.system = {test::kFace, test::kHighlight, test::kShadow, kWhite, {100, 100, 100}, kBlack};
    env.bits_per_pixel = 15;
    return env;
  });
  QWidget form;
  auto* low = new TXPMenu(&form);
  // At 15 bits per pixel the instance is not high-colour: the fill falls back to plain white and
  // the icon strip to the face colour.
  EXPECT_FALSE(low->HighColor());
  EXPECT_EQ(low->Colors().fill, kWhite);
  EXPECT_EQ(low->Colors().icon_strip, test::kFace);
}

// SetForm keeps the look active but confines it, unstyles the old form and styles the new one.
TEST_F(FlatLookTest, FormSetterMovesTheLookToAnotherForm) {
  QWidget a;
  auto* edit_a = new QLineEdit(&a);
  QDialog b;
  auto* edit_b = new QLineEdit(&b);
  auto* look = new TXPMenu(&a);
  look->SetActive(true);
  look->SetForm(&b);
  EXPECT_TRUE(look->Active());
  EXPECT_TRUE(look->DisableSubclassing());
  EXPECT_EQ(TControlSubClass::Of(edit_a), nullptr);
  EXPECT_EQ(TrackerMenu(edit_b), look);
}

}  // namespace
}  // namespace lv::uikit
