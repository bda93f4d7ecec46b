// Which components the flat look styles: the decision of InitItem over the
// kind of component, the kind of its parent container, the two sets and
// Tag 999, and the rules for menu items and tool bars that may already
// paint themselves. Pure; the component turns the answers into
// registrations.
#pragma once

#include <optional>
#include <vector>

#include "lvadmin/uikit/xp_settings.h"

namespace lv::uikit {

enum class ComponentKind { kOther, kMainMenu, kPopupMenu, kToolBar, kControlBar, kControl };

// Control kinds, by the class-library class each stands for.
enum class ControlKind {
  kNone,
  kCombo,            // TCustomCombo
  kEdit,             // TEdit, labelled edit
  kMaskEdit,         // "TMaskEdit", "TDBEdit"
  kMemo,             // TCustomMemo
  kRichEdit,         // TCustomRichEdit
  kCheckBox,         // TCustomCheckBox
  kRadioButton,      // TRadioButton
  kBitBtn,           // "TBitBtn"
  kButton,           // "TButton"
  kUpDown,           // "TUpDown"
  kSpeedButton,      // TSpeedButton
  kPanel,            // TCustomPanel
  kDBNavigator,      // "TDBNavigator"
  kDBLookupCombo,    // "TDBLookupComboBox"
  kGroupBox,         // TCustomGroupBox
  kListBox,          // TCustomListBox
};

// Parent containers whose children may be styled.
enum class ContainerKind {
  kNone,
  kToolbar,
  kCoolbar,
  kPanel,
  kControlbar,
  kScrollBox,
  kGroupBox,
  kTabSheet,
  kPageScroller,
  kFrame,
  kForm,
};

// The set members that style a control kind (any one of them does), empty
// when the kind is never styled. A rich edit is also a memo.
std::vector<XPControl> RequiredControls(ControlKind kind);
// The set member a parent container needs, or none when it is not accepted.
std::optional<XPContainer> RequiredContainer(ContainerKind kind);

struct InitItemInput {
  ComponentKind component = ComponentKind::kOther;
  ControlKind control = ControlKind::kNone;
  bool flat = true;  // a speed button's Flat
  ContainerKind parent = ContainerKind::kNone;
  int tag = 0;
  int parent_tag = 0;
  bool enable = true;
};

enum class InitAction {
  kNone,     // left as it is
  kStyle,    // registered with the component (one tracker per control)
  kUnstyle,  // whatever this component registered is removed
};

InitAction DecideInitItem(const InitItemInput& input, XPControls controls,
                          XPContainers containers);

// A menu item: hooked unless its Tag is 999 or it paints itself and
// OverrideOwnerDraw is off; unhooked (when it is this component's) on
// disable.
InitAction DecideMenuItemHook(int tag, bool paints_itself, bool override_owner_draw, bool enable);

// A tool bar or control bar: takes the custom paint unless it has its own
// and OverrideOwnerDraw is off; gives it back (when it is this
// component's) on disable.
InitAction DecideBarHook(bool paints_itself, bool override_owner_draw, bool enable);

// Components that own components of their own: a radio group, a frame, a
// data-navigator, a form, or any other component (whose children belong to
// it in this toolkit).
enum class OwnerKind { kOrdinary, kRadioGroup, kFrame, kDBNavigator, kForm };

// Whether InitItems walks into what the component owns: a radio group with
// xccGroupBox, a frame with xccFrame, always otherwise.
bool WalksOwnedComponents(OwnerKind kind, XPContainers containers);

}  // namespace lv::uikit
