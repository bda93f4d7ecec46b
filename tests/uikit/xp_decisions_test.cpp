// The decisions of the flat look as tables: what InitItem styles, how the
// control state moves, and the colours each painter picks.
#include <gtest/gtest.h>

#include "lvadmin/uikit/xp_contrast.h"
#include "lvadmin/uikit/xp_control_colors.h"
#include "lvadmin/uikit/xp_control_state.h"
#include "lvadmin/uikit/xp_init_item.h"
#include "lvadmin/uikit/xp_tool_button_rule.h"

namespace lv::uikit {
namespace {

// These are the same pinned face, highlight and shadow as in the colour table, so the numbers
// below follow from NewColor and GetShadeColor on these values.
constexpr Rgb kFace{212, 208, 200};
constexpr Rgb kHighlight{10, 36, 106};
constexpr Rgb kShadow{128, 128, 128};

// These are the default settings at high colour. The button face {219, 216, 209} expected later
// equals the system column's icon strip, so these defaults take the system-colour rule.
WorkingColors Colors() {
  XPColorSettings s;
  return ComputeWorkingColors(s, {kFace, kHighlight, kShadow, kWhite, {100, 100, 100}, kBlack}, true);
}

// --- InitItem ---

struct InitCase {
  const char* name;
  // This is the component, its container, the two Tags and the enabled and flat flags fed to
  // DecideInitItem.
  InitItemInput in;
  // Cases take one member out with Without to show that this member alone gates the result.
  XPControls controls;
  XPContainers containers;
  InitAction expected;
};

// This builds a control input with the given kind, container and the Tags of the control and its
// parent. Enable and flat stay at their defaults; the flat speed-button and styled cases show both
// default to true.
InitItemInput Control(ControlKind kind, ContainerKind parent, int tag = 0, int parent_tag = 0) {
  InitItemInput in;
  in.component = ComponentKind::kControl;
  in.control = kind;
  in.parent = parent;
  in.tag = tag;
  in.parent_tag = parent_tag;
  return in;
}

// This builds a menu, tool bar or other component input with its Tag and enabled flag.
InitItemInput Menu(ComponentKind kind, int tag = 0, bool enable = true) {
  InitItemInput in;
  in.component = kind;
  in.tag = tag;
  in.enable = enable;
  return in;
}

// In these cases, a control is styled when its kind's member is in the controls set, its
// container's member is in the containers set, and neither it nor its parent has Tag 999. A
// disabled input gives kUnstyle before those tests apply.
TEST(InitItemTest, KindsContainersSetsAndTag999) {
  const XPControls all = XPControls::All();
  const XPContainers every = XPContainers::All();
  // A speed button is styled only while flat; this one turns flat off.
  InitItemInput slow_button = Control(ControlKind::kSpeedButton, ContainerKind::kForm);
  slow_button.flat = false;
  // This input is disabled and in no accepted container. Its kUnstyle result shows that disabling
  // is decided before the container.
  InitItemInput off = Control(ControlKind::kEdit, ContainerKind::kNone);
  off.enable = false;
  const InitCase cases[] = {
      {"edit on a form", Control(ControlKind::kEdit, ContainerKind::kForm), all, every, InitAction::kStyle},
      {"edit without its set member", Control(ControlKind::kEdit, ContainerKind::kForm),
       all.Without(XPControl::kEdit), every, InitAction::kNone},
      {"list box without xcListBox", Control(ControlKind::kListBox, ContainerKind::kPanel),
       all.Without(XPControl::kListBox), every, InitAction::kNone},
      {"mask edit needs xcMaskEdit, not xcEdit", Control(ControlKind::kMaskEdit, ContainerKind::kForm),
       all.Without(XPControl::kMaskEdit), every, InitAction::kNone},
      {"rich edit is also a memo", Control(ControlKind::kRichEdit, ContainerKind::kForm),
       all.Without(XPControl::kRichEdit), every, InitAction::kStyle},
      {"bit button needs xcBitBtn", Control(ControlKind::kBitBtn, ContainerKind::kForm),
       all.Without(XPControl::kBitBtn), every, InitAction::kNone},
      {"up-down goes with buttons", Control(ControlKind::kUpDown, ContainerKind::kForm), all, every,
       InitAction::kStyle},
      {"group box in a tab sheet", Control(ControlKind::kGroupBox, ContainerKind::kTabSheet), all, every,
       InitAction::kStyle},
      {"tab sheets not accepted", Control(ControlKind::kGroupBox, ContainerKind::kTabSheet), all,
       every.Without(XPContainer::kTabSheet), InitAction::kNone},
      {"radio in a group box without xccGroupBox", Control(ControlKind::kRadioButton, ContainerKind::kGroupBox),
       all, every.Without(XPContainer::kGroupBox), InitAction::kNone},
      {"an unaccepted container", Control(ControlKind::kEdit, ContainerKind::kNone), all, every, InitAction::kNone},
      {"Tag 999 on the control", Control(ControlKind::kCombo, ContainerKind::kForm, 999), all, every,
       InitAction::kNone},
      {"Tag 999 on the parent", Control(ControlKind::kCombo, ContainerKind::kPanel, 0, 999), all, every,
       InitAction::kNone},
      {"Tag 1000 styles", Control(ControlKind::kButton, ContainerKind::kForm, 1000), all, every, InitAction::kStyle},
      {"flat speed button", Control(ControlKind::kSpeedButton, ContainerKind::kForm), all, every,
       InitAction::kStyle},
      {"speed button that is not flat stays as it is", slow_button, all, every, InitAction::kNone},
      {"not a control kind", Control(ControlKind::kNone, ContainerKind::kForm), all, every, InitAction::kNone},
      {"disabling unstyles whatever the container", off, all, every, InitAction::kUnstyle},
      {"main menu", Menu(ComponentKind::kMainMenu), all, every, InitAction::kStyle},
      {"main menu with Tag 999", Menu(ComponentKind::kMainMenu, 999), all, every, InitAction::kNone},
      {"main menu without xcMainMenu", Menu(ComponentKind::kMainMenu), all.Without(XPControl::kMainMenu), every,
       InitAction::kNone},
      {"pop-up menu: no Tag test", Menu(ComponentKind::kPopupMenu, 999), all, every, InitAction::kStyle},
      {"pop-up menu without xcPopupMenu", Menu(ComponentKind::kPopupMenu), all.Without(XPControl::kPopupMenu),
       every, InitAction::kNone},
      {"tool bar", Menu(ComponentKind::kToolBar), all, every, InitAction::kStyle},
      {"control bar without xcControlbar", Menu(ComponentKind::kControlBar), all.Without(XPControl::kControlbar),
       every, InitAction::kNone},
      {"main menu disabled", Menu(ComponentKind::kMainMenu, 999, false), all, every, InitAction::kUnstyle},
      {"something else", Menu(ComponentKind::kOther), all, every, InitAction::kNone},
  };
  // Each case prints its name on failure, so a broken rule shows which row it came from.
  for (const InitCase& c : cases) {
    EXPECT_EQ(DecideInitItem(c.in, c.controls, c.containers), c.expected) << c.name;
  }
}

// After the Tag come two flags and the enabled state. A true first flag alone gives kNone, and
// both flags true give kStyle again. Tag 999 gives kNone. A false enabled state gives kUnstyle
// even with Tag 999. DecideBarHook follows the same pattern without a Tag.
TEST(InitItemTest, MenuItemsAndBarsKeepTheirOwnPaintingUnlessOverridden) {
  EXPECT_EQ(DecideMenuItemHook(0, false, false, true), InitAction::kStyle);
  EXPECT_EQ(DecideMenuItemHook(999, false, true, true), InitAction::kNone);
  EXPECT_EQ(DecideMenuItemHook(0, true, false, true), InitAction::kNone);
  EXPECT_EQ(DecideMenuItemHook(0, true, true, true), InitAction::kStyle);
  EXPECT_EQ(DecideMenuItemHook(999, true, false, false), InitAction::kUnstyle);
  EXPECT_EQ(DecideBarHook(false, false, true), InitAction::kStyle);
  EXPECT_EQ(DecideBarHook(true, false, true), InitAction::kNone);
  EXPECT_EQ(DecideBarHook(true, true, true), InitAction::kStyle);
  EXPECT_EQ(DecideBarHook(true, false, false), InitAction::kUnstyle);
}

// Radio groups need the group-box member and frames the frame member before their owned components
// are walked. Navigators, forms and ordinary owners are walked even with no container accepted.
TEST(InitItemTest, RadioGroupsAndFramesAreWalkedOnlyWithTheirContainers) {
  const XPContainers every = XPContainers::All();
  EXPECT_TRUE(WalksOwnedComponents(OwnerKind::kRadioGroup, every));
  EXPECT_FALSE(WalksOwnedComponents(OwnerKind::kRadioGroup, every.Without(XPContainer::kGroupBox)));
  EXPECT_FALSE(WalksOwnedComponents(OwnerKind::kFrame, every.Without(XPContainer::kFrame)));
  EXPECT_TRUE(WalksOwnedComponents(OwnerKind::kDBNavigator, XPContainers::None()));
  EXPECT_TRUE(WalksOwnedComponents(OwnerKind::kForm, XPContainers::None()));
  EXPECT_TRUE(WalksOwnedComponents(OwnerKind::kOrdinary, XPContainers::None()));
}

// The masks fix each member's bit: ten containers fill 0x3FF and seventeen controls fill 0x1FFFF.
// The list box is bit 5 (0x20), and the page scroller is the last container, at bit 9.
TEST(InitItemTest, TheSetsHaveTheirMembersInOrder) {
  EXPECT_EQ(XPContainers::All().Bits(), 0x3FFu);
  EXPECT_EQ(XPControls::All().Bits(), 0x1FFFFu);
  EXPECT_EQ(XPControls::All().Without(XPControl::kListBox).Bits(), 0x1FFDFu);
  EXPECT_EQ(XPContainers(1u << 9).Has(XPContainer::kPageScroller), true);
}

// --- the control state ---

TEST(ControlStateTest, FocusOutClearsHotEvenUnderTheMouse) {
  // Apply takes the event, whether the control is enabled, and whether a double click counts as a
  // press. It returns true when the change needs a repaint, as the test names read.
  ControlState s;
  EXPECT_TRUE(s.Apply(ControlEvent::kMouseEnter, true, false));
  EXPECT_TRUE(s.Flags().hot);
  EXPECT_TRUE(s.Apply(ControlEvent::kFocusIn, true, false));
  EXPECT_TRUE(s.Apply(ControlEvent::kFocusOut, true, false));
  EXPECT_FALSE(s.Flags().hot);
}

TEST(ControlStateTest, EnterAndLeaveWhileDisabledChangeNothing) {
  // While disabled, mouse entry and leaving change nothing. So hot, set before disabling, survives
  // a leave until kEnabledChanged clears it.
  ControlState s;
  EXPECT_FALSE(s.Apply(ControlEvent::kMouseEnter, false, false));
  EXPECT_EQ(s.Flags(), ControlFlags{});
  s.Apply(ControlEvent::kMouseEnter, true, false);
  EXPECT_FALSE(s.Apply(ControlEvent::kMouseLeave, false, false));
  EXPECT_TRUE(s.Flags().hot);
  // Disabling clears hot; enabling again repaints.
  EXPECT_TRUE(s.Apply(ControlEvent::kEnabledChanged, false, false));
  EXPECT_FALSE(s.Flags().hot);
  EXPECT_TRUE(s.Apply(ControlEvent::kEnabledChanged, true, false));
}

TEST(ControlStateTest, SpaceRepeatsPaintOnceAndTheReleasePaintsAgain) {
  // Only the first key-down sets space_down and asks for a paint; repeated key-downs return false.
  // The release clears every flag, so the next press paints again.
  ControlState s;
  EXPECT_TRUE(s.Apply(ControlEvent::kSpaceDown, true, false));
  EXPECT_FALSE(s.Apply(ControlEvent::kSpaceDown, true, false));
  EXPECT_FALSE(s.Apply(ControlEvent::kSpaceDown, true, false));
  EXPECT_TRUE(s.Flags().space_down);
  EXPECT_TRUE(s.Apply(ControlEvent::kSpaceUp, true, false));
  EXPECT_EQ(s.Flags(), ControlFlags{});
  EXPECT_TRUE(s.Apply(ControlEvent::kSpaceDown, true, false));
}

TEST(ControlStateTest, ADoubleClickPressesOnlyWhereItCounts) {
  // The third argument decides: true (a button) turns a double click into pressed, while false (an
  // edit) leaves the state untouched and asks for no paint.
  ControlState button;
  EXPECT_TRUE(button.Apply(ControlEvent::kDoubleClick, true, true));
  EXPECT_TRUE(button.Flags().pressed);
  ControlState edit;
  EXPECT_FALSE(edit.Apply(ControlEvent::kDoubleClick, true, false));
  EXPECT_FALSE(edit.Flags().pressed);
}

TEST(ControlStateTest, CheckingAndExitClearHot) {
  // Both events clear hot even with the mouse still over the control.
  for (ControlEvent e : {ControlEvent::kCheckChanged, ControlEvent::kExit}) {
    ControlState s;
    s.Apply(ControlEvent::kMouseEnter, true, false);
    EXPECT_TRUE(s.Apply(e, true, false));
    EXPECT_FALSE(s.Flags().hot);
  }
  // Mouse down and up set and clear pressed on their own.
  ControlState s;
  s.Apply(ControlEvent::kMouseDown, true, false);
  EXPECT_TRUE(s.Flags().pressed);
  s.Apply(ControlEvent::kMouseUp, true, false);
  EXPECT_FALSE(s.Flags().pressed);
}

// --- tool-bar buttons ---

TEST(ToolButtonTest, StatesPickFillOutlineAndShape) {
  // At these defaults the selection fill is NewColor(kHighlight, 68), so the second hot-colour
  // call matches it too. The third call shows the highlight passed does not show through when the
  // first flag is false.
  const WorkingColors c = Colors();
  const Rgb bar = kFace;
  const Rgb hot = ToolButtonHotColor(c, kHighlight, true, true);
  EXPECT_EQ(hot, c.selection_fill);
  EXPECT_EQ(ToolButtonHotColor(c, kHighlight, true, false), NewColor(kHighlight, 68));
  EXPECT_EQ(ToolButtonHotColor(c, {1, 2, 3}, false, false), c.selection_fill);

  // The last argument is high colour. The resting background is the bar lightened by 16 at high
  // colour and the bar itself otherwise, with no fill until a state asks for one.
  const auto look = [&](ToolButtonState s, bool high = true) { return ToolBarButtonLook(s, c, bar, hot, high); };
  ToolButtonState s;
  EXPECT_EQ(look(s).background, NewColor(bar, 16));
  EXPECT_EQ(look(s, false).background, bar);
  EXPECT_FALSE(look(s).fill.has_value());

  // Hot alone fills with the hot colour, hot and checked with checked_selected, and checked alone
  // with checked. Each of these keeps the outline.
  s.hot = true;
  EXPECT_EQ(look(s).fill, hot);
  EXPECT_TRUE(look(s).outline);
  s.checked = true;
  EXPECT_EQ(look(s).fill, c.checked_selected);
  s.hot = false;
  EXPECT_EQ(look(s).fill, c.checked);
  EXPECT_TRUE(look(s).outline);

  // Indeterminate borrows the hot fill but drops the outline.
  ToolButtonState indeterminate;
  indeterminate.indeterminate = true;
  EXPECT_EQ(look(indeterminate).fill, hot);
  EXPECT_FALSE(look(indeterminate).outline);

  // A button standing for a menu item is filled with the bar colour. Made transparent, it paints
  // neither fill nor background, and when selected it is drawn as a top menu item.
  ToolButtonState menu_button;
  menu_button.has_menu_item = true;
  EXPECT_EQ(look(menu_button).fill, bar);
  menu_button.transparent = true;
  EXPECT_FALSE(look(menu_button).fill.has_value());
  EXPECT_FALSE(look(menu_button).background.has_value());
  menu_button.selected = true;
  EXPECT_TRUE(look(menu_button).as_top_menu_item);

  // The arrow shows for a drop-down style button that has a menu. The split outline between button
  // and arrow appears only while hot.
  ToolButtonState dropdown;
  dropdown.dropdown_style = true;
  dropdown.has_dropdown_menu = true;
  EXPECT_TRUE(look(dropdown).arrow);
  EXPECT_FALSE(look(dropdown).split_outline);
  dropdown.hot = true;
  EXPECT_TRUE(look(dropdown).split_outline);
}

// --- painter colours ---

ControlPaintState State(bool hot = false, bool focused = false, bool enabled = true) {
  // Only hot, focused and enabled are set here. Pressed and space_down stay at their defaults, and
  // the check-box and button tests set them by hand.
  ControlPaintState s;
  s.hot = hot;
  s.focused = focused;
  s.enabled = enabled;
  return s;
}

// Normal is GetShadeColor(kFace, 60), and lit is NewColor(kHighlight, 60): 10 + 245 * 0.6 = 157;
// 36 + 219 * 0.6 = 167.4, so 167; 106 + 149 * 0.6 = 195.4, so 195.
TEST(PainterColorsTest, EditRichEditAndListBoxBorders) {
  const WorkingColors c = Colors();
  const Rgb normal{152, 150, 140};
  const Rgb lit{157, 167, 195};
  EXPECT_EQ(EditBorderColor(State(), true, kFace, kWhite, c), normal);
  EXPECT_EQ(EditBorderColor(State(true), true, kFace, kWhite, c), lit);
  EXPECT_EQ(EditBorderColor(State(false, true), true, kFace, kWhite, c), lit);
  // With the second argument false, the edit border is the face lightened by 60 when only hot, but
  // the white passed in when also focused or at rest.
  EXPECT_EQ(EditBorderColor(State(true), false, kFace, kWhite, c), NewColor(kFace, 60));
  EXPECT_EQ(EditBorderColor(State(true, true), false, kFace, kWhite, c), kWhite);
  EXPECT_EQ(EditBorderColor(State(), false, kFace, kWhite, c), kWhite);
  EXPECT_EQ(RichEditFrameColor(State(), true, kFace, c), normal);
  EXPECT_EQ(RichEditFrameColor(State(), false, kFace, c), kFace);
  EXPECT_EQ(RichEditFrameColor(State(true), false, kFace, c), lit);
  EXPECT_EQ(ListBoxFrameColor(State(), true, kFace, c), normal);
  EXPECT_EQ(ListBoxFrameColor(State(), false, kFace, c), kFace);
  EXPECT_EQ(ListBoxFrameColor(State(false, true), true, kFace, c), lit);
  // When hot with the second argument false, the list box frame is NewColor(kHighlight, 80), the
  // same {206, 211, 225} as the checked colour here.
  EXPECT_EQ(ListBoxFrameColor(State(true), false, kFace, c), NewColor(kHighlight, 80));
}

TEST(PainterColorsTest, ComboByState) {
  const WorkingColors c = Colors();
  // ComboColors takes the state, whether the list is dropped, the Tag, the window colour and two
  // face colours. At rest the frame is the window colour, the button the face and the arrow black.
  const ComboLook normal = ComboColors(State(), false, 0, kWhite, kFace, kFace, c);
  EXPECT_EQ(normal, (ComboLook{kWhite, kFace, kBlack, false, true}));
  // Tag 1000 lightens the button by 16, as it tints buttons below.
  EXPECT_EQ(ComboColors(State(), false, 1000, kWhite, kFace, kFace, c).button, NewColor(kFace, 16));
  // When hot, the frame is the highlight over a selection-filled button. Focused alone gives the
  // highlight lightened by 60 over the checked colour.
  EXPECT_EQ(ComboColors(State(true), false, 0, kWhite, kFace, kFace, c),
            (ComboLook{kHighlight, c.selection_fill, kBlack, true, false}));
  EXPECT_EQ(ComboColors(State(false, true), false, 0, kWhite, kFace, kFace, c),
            (ComboLook{NewColor(kHighlight, 60), c.checked, kBlack, true, false}));
  EXPECT_EQ(ComboColors(State(false, false, false), false, 0, kWhite, kFace, kFace, c).arrow, kWhite);
  // Dropped while focused, the button takes checked_selected and the arrow turns white, as it does
  // when disabled.
  const ComboLook dropped = ComboColors(State(false, true), true, 0, kWhite, kFace, kFace, c);
  EXPECT_EQ(dropped.frame, kHighlight);
  EXPECT_EQ(dropped.arrow, kWhite);
  EXPECT_EQ(dropped.button, c.checked_selected);
}

TEST(PainterColorsTest, CheckBoxAndRadioFillsAndMarks) {
  const WorkingColors c = Colors();
  // The look holds the box fill, the frame colour, whether a mark is drawn and the mark colour.
  // The frame is the one passed in at rest and the highlight in the hot cases shown.
  const auto check = [&](ControlPaintState s, CheckState st) {
    return CheckBoxColors(s, st, kWhite, kShadow, kHighlight, c);
  };
  EXPECT_EQ(check(State(), CheckState::kUnchecked), (CheckLook{kWhite, kShadow, false, kHighlight}));
  EXPECT_EQ(check(State(true), CheckState::kChecked), (CheckLook{c.selection_fill, kHighlight, true, kHighlight}));
  EXPECT_EQ(check(State(false, true), CheckState::kUnchecked).box_fill, c.selection_fill);
  // Pressed while hot deepens the fill to checked_selected and whitens the mark. Space held down
  // gives the same fill without the mouse.
  ControlPaintState pressed = State(true);
  pressed.pressed = true;
  EXPECT_EQ(check(pressed, CheckState::kChecked), (CheckLook{c.checked_selected, kHighlight, true, kWhite}));
  ControlPaintState space = State();
  space.space_down = true;
  EXPECT_EQ(check(space, CheckState::kUnchecked).box_fill, c.checked_selected);
  // A grayed box is filled silver with a gray mark even while hot.
  EXPECT_EQ(check(State(true), CheckState::kGrayed), (CheckLook{kSilver, kHighlight, true, kGray}));
  // A disabled box's mark is the value shown: it reads on the box.
  const Rgb disabled_mark = check(State(false, false, false), CheckState::kChecked).mark_color;
  // The disabled text colour on white falls under kReadableContrast, while the mark ReadableOn
  // derives from it reaches the floor.
  EXPECT_LT(ContrastRatio(kWhite, c.disabled_text), kReadableContrast);
  EXPECT_GE(ContrastRatio(kWhite, disabled_mark), kReadableContrast);
  EXPECT_EQ(disabled_mark, ReadableOn(kWhite, c.disabled_text));

  // Radio buttons return the same look type. Checked at rest, the mark is drawn in the highlight;
  // pressed while hot, the fill is the selection colour; disabled, the mark is the check box's
  // readable colour.
  EXPECT_EQ(RadioColors(State(), true, kWhite, kShadow, kHighlight, c), (CheckLook{kWhite, kShadow, true, kHighlight}));
  EXPECT_EQ(RadioColors(pressed, false, kWhite, kShadow, kHighlight, c).box_fill, c.selection_fill);
  EXPECT_EQ(RadioColors(State(false, false, false), true, kWhite, kShadow, kHighlight, c).mark_color, disabled_mark);
}

TEST(PainterColorsTest, ButtonFacesFramesAndTagVariants) {
  const WorkingColors c = Colors();
  const Rgb parent{100, 150, 200};
  // ButtonColors takes the parent colour for Tag tints, the face and the shadow. The parent here
  // differs from both, so a tint is easy to tell apart.
  const auto button = [&](ControlPaintState s, ButtonClass k, int tag) {
    return ButtonColors(s, k, tag, parent, kFace, kShadow, c);
  };
  const ButtonLook normal = button(State(), ButtonClass::kButton, 0);
  EXPECT_EQ(normal.face, (Rgb{219, 216, 209}));  // the icon strip
  EXPECT_EQ(normal.frame, kShadow);
  // The pen is the shadow lightened by 30, and the hint lines' colour is the shadow darkened by
  // 50, with green darkened two less.
  EXPECT_EQ(normal.pen, NewColor(kShadow, 30));
  EXPECT_EQ(normal.hint, GetShadeColor(kShadow, 50));
  EXPECT_TRUE(normal.hint_lines);
  EXPECT_FALSE(normal.pressed);
  const ButtonLook hot = button(State(true), ButtonClass::kButton, 0);
  // The hot face is NewColor(kFace, 40): 212 + 43 * 0.4 = 229.2, so 229; 208 + 47 * 0.4 = 226.8,
  // so 227; 200 + 55 * 0.4 = 222.
  EXPECT_EQ(hot.face, (Rgb{229, 227, 222}));
  EXPECT_EQ(hot.frame, (Rgb{157, 167, 195}));
  EXPECT_EQ(button(State(false, true), ButtonClass::kButton, 0).frame, (Rgb{157, 167, 195}));
  EXPECT_FALSE(button(State(false, false, false), ButtonClass::kButton, 0).hint_lines);

  ControlPaintState pressed = State(true);
  pressed.pressed = true;
  // Pressed shows only while hot; the same press after the mouse leaves draws the button
  // unpressed.
  EXPECT_TRUE(button(pressed, ButtonClass::kButton, 0).pressed);
  ControlPaintState pressed_away = State();
  pressed_away.pressed = true;  // the mouse left the button
  EXPECT_FALSE(button(pressed_away, ButtonClass::kButton, 0).pressed);

  // Tag 1000 tints from the parent; a plain button compares the Tag, a bit
  // button tests its bits.
  EXPECT_EQ(button(State(), ButtonClass::kButton, 1000).face, NewColor(parent, 16));
  EXPECT_EQ(button(State(true), ButtonClass::kButton, 1000).face, NewColor(parent, 40));
  // 1003 is 1000 plus the two lowest bits. The plain button no longer equals 1000 and keeps its
  // normal face. The bit button still holds all of 1000's bits, so it is tinted, drops its hint
  // lines and puts its caption on the left.
  EXPECT_EQ(button(State(), ButtonClass::kButton, 1003).face, normal.face);
  const ButtonLook all_bits = button(State(), ButtonClass::kBitBtn, 1003);
  EXPECT_EQ(all_bits.face, NewColor(parent, 16));
  EXPECT_FALSE(all_bits.hint_lines);
  EXPECT_TRUE(all_bits.left_caption);
  EXPECT_FALSE(button(State(), ButtonClass::kBitBtn, 1000).left_caption);
  EXPECT_TRUE(button(State(), ButtonClass::kBitBtn, 1000).hint_lines);
  ControlPaintState space = State();
  space.space_down = true;
  const ButtonLook no_hint_pushed = button(space, ButtonClass::kBitBtn, 1001);
  // With space down, the bit button's frame is the shadow lightened by 60.
  EXPECT_EQ(no_hint_pushed.frame, NewColor(kShadow, 60));
  // 1001 holds every bit of 1000 too: the hot face (space down), tinted.
  EXPECT_EQ(no_hint_pushed.face, NewColor(parent, 40));
  // A plain button with space down and no Tag keeps its resting face.
  EXPECT_EQ(button(space, ButtonClass::kButton, 0).face, normal.face);
}

TEST(PainterColorsTest, SpeedButtonDownFillAndGlyphs) {
  const WorkingColors c = Colors();
  const Rgb face{219, 216, 209};
  // The arguments are down, a second flag, the colour depth, the face and the working colours. Up
  // gives no fill. Down at 32 bits lightens the face by 5, down with the flag at 24 bits lightens
  // the selection fill by 20, and down at 16 bits takes the checked colour.
  EXPECT_FALSE(SpeedButtonDownFill(false, false, 32, face, c).has_value());
  EXPECT_EQ(SpeedButtonDownFill(true, false, 32, face, c), NewColor(face, 5));
  EXPECT_EQ(SpeedButtonDownFill(true, true, 24, face, c), NewColor(c.selection_fill, 20));
  EXPECT_EQ(SpeedButtonDownFill(true, false, 16, face, c), c.checked);

  struct GlyphCase {
    bool enabled, pressed, down;
    int count, expected;
  };
  // In this table, glyph 2 is disabled, 3 pressed and 4 down. Each is used only when the strip
  // holds that many glyphs, and glyph 1 otherwise. A disabled button takes 2 even when pressed and
  // down.
  const GlyphCase glyphs[] = {{true, false, false, 4, 1}, {false, false, false, 1, 1}, {false, false, false, 2, 2},
                              {true, true, false, 2, 1},  {true, true, false, 3, 3},   {true, false, true, 3, 1},
                              {true, false, true, 4, 4},  {false, true, true, 4, 2}};
  for (const GlyphCase& g : glyphs) {
    EXPECT_EQ(GlyphNumber(g.enabled, g.pressed, g.down, g.count), g.expected)
        << g.enabled << g.pressed << g.down << g.count;
  }
}

TEST(PainterColorsTest, PanelBevelsAndGroupBoxFrames) {
  // Shadow is kFace darkened by 60, {152, 150, 140}, and light is kFace lightened by 60. Lowered
  // lists shadow first, raised and space list light first, and no bevel gives no colours. A group
  // box gives light then shadow when its flag is true, and shadow twice when false.
  const Rgb shadow = GetShadeColor(kFace, 60);
  const Rgb light = NewColor(kFace, 60);
  EXPECT_FALSE(PanelBevelColors(Bevel::kNone, kFace, Tone::kLight).has_value());
  EXPECT_EQ(PanelBevelColors(Bevel::kLowered, kFace, Tone::kLight), (BevelColors{shadow, light}));
  EXPECT_EQ(PanelBevelColors(Bevel::kRaised, kFace, Tone::kLight), (BevelColors{light, shadow}));
  EXPECT_EQ(PanelBevelColors(Bevel::kSpace, kFace, Tone::kLight), (BevelColors{light, shadow}));
  EXPECT_EQ(GroupBoxFrameColors(true, kFace, Tone::kLight), (BevelColors{light, shadow}));
  EXPECT_EQ(GroupBoxFrameColors(false, kFace, Tone::kLight), (BevelColors{shadow, shadow}));
}

}  // namespace
}  // namespace lv::uikit
