/*
 * Decides whether each component is styled, left alone or unstyled. It maps component, control and
 * container kinds onto members of the two settings sets and weighs the enable switch and the
 * kTagKeepStandardLook tag. For a control, both a listed control member and an accepted, listed
 * parent container are required. Menus, bars, menu items and tool bars follow shorter rules in
 * which disabling unstyles first.
 */
#include "lvadmin/uikit/xp_init_item.h"

#include <algorithm>

namespace lv::uikit {

std::vector<XPControl> RequiredControls(ControlKind kind) {
  switch (kind) {
    case ControlKind::kNone: return {};
    case ControlKind::kCombo: return {XPControl::kCombo};
    case ControlKind::kEdit: return {XPControl::kEdit};
    case ControlKind::kMaskEdit: return {XPControl::kMaskEdit};
    case ControlKind::kMemo: return {XPControl::kMemo};
    // A rich edit is styled when either its own member or the memo member is in the set, because
    // DecideInitItem accepts any one listed member.
    case ControlKind::kRichEdit: return {XPControl::kRichEdit, XPControl::kMemo};
    case ControlKind::kCheckBox: return {XPControl::kCheckBox};
    case ControlKind::kRadioButton: return {XPControl::kRadioButton};
    case ControlKind::kBitBtn: return {XPControl::kBitBtn};
    case ControlKind::kButton:
    case ControlKind::kUpDown:
    case ControlKind::kDBNavigator:
    // kUpDown, kDBNavigator and kDBLookupCombo have no member of their own and follow the button
    // member.
    case ControlKind::kDBLookupCombo: return {XPControl::kButton};
    case ControlKind::kSpeedButton: return {XPControl::kSpeedButton};
    case ControlKind::kPanel: return {XPControl::kPanel};
    case ControlKind::kGroupBox: return {XPControl::kGroupBox};
    case ControlKind::kListBox: return {XPControl::kListBox};
  }
  return {};
}

std::optional<XPContainer> RequiredContainer(ContainerKind kind) {
  switch (kind) {
    case ContainerKind::kNone: return std::nullopt;
    case ContainerKind::kToolbar: return XPContainer::kToolbar;
    case ContainerKind::kCoolbar: return XPContainer::kCoolbar;
    case ContainerKind::kPanel: return XPContainer::kPanel;
    case ContainerKind::kControlbar: return XPContainer::kControlbar;
    case ContainerKind::kScrollBox: return XPContainer::kScrollBox;
    case ContainerKind::kGroupBox: return XPContainer::kGroupBox;
    case ContainerKind::kTabSheet: return XPContainer::kTabSheet;
    case ContainerKind::kPageScroller: return XPContainer::kPageScroller;
    case ContainerKind::kFrame: return XPContainer::kFrame;
    case ContainerKind::kForm: return XPContainer::kForm;
  }
  return std::nullopt;
}

InitAction DecideInitItem(const InitItemInput& in, XPControls controls, XPContainers containers) {
  // by_set handles the menu and bar kinds: disabling unstyles them whatever the set holds;
  // otherwise set membership alone decides.
  const auto by_set = [&](bool wanted) {
    if (!in.enable) return InitAction::kUnstyle;
    return wanted ? InitAction::kStyle : InitAction::kNone;
  };
  switch (in.component) {
    case ComponentKind::kOther: return InitAction::kNone;
    case ComponentKind::kMainMenu:
      return by_set(controls.Has(XPControl::kMainMenu) && in.tag != kTagKeepStandardLook);
    case ComponentKind::kPopupMenu: return by_set(controls.Has(XPControl::kPopupMenu));
    case ComponentKind::kToolBar: return by_set(controls.Has(XPControl::kToolbar));
    case ComponentKind::kControlBar: return by_set(controls.Has(XPControl::kControlbar));
    case ComponentKind::kControl: break;
  }
  const std::vector<XPControl> members = RequiredControls(in.control);
  // A control kind that no member covers is left alone even on disable, so disabling only unstyles
  // kinds that could have been styled.
  if (members.empty()) return InitAction::kNone;
  if (!in.enable) return InitAction::kUnstyle;
  // Only flat speed buttons are painted, so only they are styled: a styled
  // speed button that is not flat would not be drawn at all.
  if (in.control == ControlKind::kSpeedButton && !in.flat) return InitAction::kNone;
  const std::optional<XPContainer> container = RequiredContainer(in.parent);
  const bool kind_wanted =
      std::any_of(members.begin(), members.end(), [&](XPControl m) { return controls.Has(m); });
  // The parent must be an accepted container kind that is also in the container set. For example,
  // a listed edit whose parent is kNone is left as it is.
  if (!kind_wanted || !container || !containers.Has(*container)) return InitAction::kNone;
  // Either the control's own tag or its parent's tag opting out leaves it alone. This check comes
  // after the sets, so it only matters for controls that would otherwise be styled.
  if (in.tag == kTagKeepStandardLook || in.parent_tag == kTagKeepStandardLook) return InitAction::kNone;
  return InitAction::kStyle;
}

InitAction DecideMenuItemHook(int tag, bool paints_itself, bool override_owner_draw, bool enable) {
  if (!enable) return InitAction::kUnstyle;
  if (tag == kTagKeepStandardLook) return InitAction::kNone;
  // An item that paints itself is taken over only when override_owner_draw is set.
  if (paints_itself && !override_owner_draw) return InitAction::kNone;
  return InitAction::kStyle;
}

InitAction DecideBarHook(bool paints_itself, bool override_owner_draw, bool enable) {
  if (!enable) return InitAction::kUnstyle;
  if (paints_itself && !override_owner_draw) return InitAction::kNone;
  return InitAction::kStyle;
}

bool WalksOwnedComponents(OwnerKind kind, XPContainers containers) {
  switch (kind) {
    case OwnerKind::kRadioGroup: return containers.Has(XPContainer::kGroupBox);
    case OwnerKind::kFrame: return containers.Has(XPContainer::kFrame);
    case OwnerKind::kOrdinary:
    case OwnerKind::kDBNavigator:
    case OwnerKind::kForm: return true;
  }
  return true;
}

}  // namespace lv::uikit
