/*
 * Keeps one main TXPMenu that registers the widgets of every top-level form with XPItemHook and
 * TControlSubClass, while later instances register only their own form. An instance becomes main
 * in one of three ways: in its constructor when none exists, through MakeMainXPMenu, or through
 * the hand-over event a dying main instance posts. The application-wide event filter then queues
 * newly created forms and styles them one event-loop turn later. Styling walks a form's children
 * and dispatches menus, tool bars, actions and controls to their Init methods, which ask
 * DecideInitItem and its relatives whether to hook or unhook. Both form lists hold guarded
 * pointers, so deleted forms drop out.
 */
#include "lvadmin/uikit/txp_menu.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>
#include <QSet>
#include <utility>

#include "lvadmin/uikit/control_sub_class.h"
#include "lvadmin/uikit/flat_style.h"
#include "lvadmin/uikit/library_class.h"
#include "lvadmin/uikit/xp_init_item.h"
#include "lvadmin/uikit/xp_item_hook.h"
#include "lvadmin/uikit/xp_system_palette.h"

namespace lv::uikit {
namespace {

// The main instance: the one that styles every form.
QPointer<TXPMenu>& MainRef() {
  // Shared by every instance; a function-local static is made on first use, so no instance depends
  // on static initialisation order.
  static QPointer<TXPMenu> main;
  return main;
}

XPEnvironmentProbe& Probe() {
  // Empty until SetEnvironmentProbe is called; CurrentEnvironment then falls back to the palette
  // and the primary screen.
  static XPEnvironmentProbe probe;
  return probe;
}

// A widget whose children are being destroyed (its own destruction is under
// way): its child list already holds gaps, so it must not be walked.
bool IsTearingDown(const QObject* object) { return object->children().contains(nullptr); }

// A null form counts as not live, so callers can pass a QPointer that has already been cleared.
bool IsLive(const QWidget* form) { return form != nullptr && !IsTearingDown(form); }

// A pop-up menu of its own, not the submenu of a menu or a menu bar.
bool IsPopupMenu(const QMenu* menu) {
  const QWidget* parent = menu->parentWidget();
  // A menu with no parent widget counts as a pop-up, since both casts of a null parent give null.
  return qobject_cast<const QMenu*>(parent) == nullptr && qobject_cast<const QMenuBar*>(parent) == nullptr;
}

// Menus cache their items' sizes: they are measured again after a change of look.
void RemeasureMenu(QMenu* menu) {
  QEvent change(QEvent::StyleChange);
  // sendEvent delivers synchronously, so the remeasure happens before the caller goes on.
  QCoreApplication::sendEvent(menu, &change);
}

// The menu bar is rebuilt by appending a blank to its first item's caption
// and taking it away again; a menu bar without items has nothing to rebuild.
void RebuildMenuBar(QMenuBar* bar) {
  const QList<QAction*> items = bar->actions();
  if (items.isEmpty()) return;
  QAction* first = items.first();
  const QString caption = first->text();
  first->setText(caption + QLatin1Char(' '));
  first->setText(caption);
}

QList<QWidget*> Alive(const QList<QPointer<QWidget>>& list) {
  QList<QWidget*> out;
  for (const QPointer<QWidget>& p : list) {
    // Forms deleted since they were listed read as null and are left out.
    if (p) out.append(p.data());
  }
  return out;
}

}  // namespace

// Carries the dying main instance's DisableSubclassing to whichever instance takes over.
class TXPMenu::HandOverEvent : public QEvent {
 public:
  explicit HandOverEvent(bool disable_subclassing)
      : QEvent(kHandOverEvent), disable_subclassing_(disable_subclassing) {}
  bool DisableSubclassing() const { return disable_subclassing_; }

 private:
  bool disable_subclassing_;
};

TXPMenu::TXPMenu(QWidget* form) : QObject(form), form_(form) {
  FlatStyle::Install();
  font_ = QApplication::font("QMenu");
  // The working colours are computed from the default settings at once, before any form is styled.
  SetGlobalColor();
  TXPMenu* main = MainRef();
  if (main != nullptr && main != this) {
    // A second instance styles only its own form: it takes it back from
    // the main instance.
    disable_subclassing_ = true;
    // The main instance unstyles the form first, then drops it from both of its lists, so a later
    // flush or SetActive does not restyle it.
    if (IsLive(form)) main->InitItems(form, false, true);
    main->styled_forms_.removeAll(QPointer<QWidget>(form));
    main->queued_forms_.removeAll(QPointer<QWidget>(form));
  } else {
    MainRef() = this;
  }
  // Every instance filters all application events: the main one to catch created forms, and any
  // one to take over through HandOverEvent.
  qApp->installEventFilter(this);
  // Queued so that CollectForms runs after the event loop's current turn, once the forms being
  // built alongside this component are complete; a non-main instance does nothing then.
  QMetaObject::invokeMethod(this, &TXPMenu::Loaded, Qt::QueuedConnection);
}

TXPMenu::~TXPMenu() {
  // Set first so that CollectForms and QueueForm do nothing while unstyling runs.
  destroying_ = true;
  // Unhook and unstyle first; the lists and the font go last, with the members.
  if (qApp != nullptr) qApp->removeEventFilter(this);
  // Runs while this is still MainRef, so a main instance also unstyles every other form it styled.
  UnstyleAll();
  if (MainRef() == this) {
    MainRef() = nullptr;
    // Posted rather than sent, so it reaches the remaining instances' filters on qApp after this
    // object is gone. Qt runs the most recently installed filter first, and the first instance to
    // see it with no main set takes over; the later ones find MainRef set and ignore it.
    if (qApp != nullptr) QCoreApplication::postEvent(qApp, new HandOverEvent(disable_subclassing_));
  }
}

void TXPMenu::SetEnvironmentProbe(XPEnvironmentProbe probe) { Probe() = std::move(probe); }

XPEnvironment TXPMenu::CurrentEnvironment() {
  // A probe that is set replaces both the system colours and the depth.
  if (Probe()) return Probe()();
  XPEnvironment env;
  env.system = SystemColorsFromPalette(QApplication::palette());
  // Without a primary screen the depth stays at 32.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) env.bits_per_pixel = screen->depth();
  return env;
}

TXPMenu* TXPMenu::MainInstance() { return MainRef().data(); }

bool TXPMenu::GetIsMainXPMenu() const { return MainRef() == this; }

void TXPMenu::Loaded() {
  // Only the main instance collects forms; any other instance styles its own form when SetActive
  // is called.
  if (GetIsMainXPMenu()) CollectForms();
}

void TXPMenu::SetGlobalColor() {
  const XPEnvironment env = CurrentEnvironment();
  bits_per_pixel_ = env.bits_per_pixel;
  // The environment is read again on every call, so any colour setter picks up a changed palette
  // or depth.
  colors_ = ComputeWorkingColors(colors_in_, env.system, HighColor());
}

// --- properties ---

void TXPMenu::SetActive(bool active) {
  if (active == active_) return;
  active_ = active;
  if (IsLive(form_)) {
    // The own form goes first, with its menu bar repainted but not rebuilt.
    InitItems(form_, active_, true);
    RedrawMenuBar(form_, false);
  }
  // A confined instance stops at its own form.
  if (disable_subclassing_) return;
  for (QWidget* form : StyledForms()) {
    if (form == form_ || !IsLive(form)) continue;
    InitItems(form, active_, true);
    RedrawMenuBar(form, false);
  }
}

void TXPMenu::SetForm(QWidget* form) {
  if (form == form_) return;
  const bool was_active = active_;
  // Deactivating first unstyles the old form. Disabling subclassing then unstyles every other form
  // this instance styled, so after the move it styles the new form only.
  SetActive(false);
  SetDisableSubclassing(true);
  form_ = form;
  if (was_active) SetActive(true);
}

void TXPMenu::SetFont(const QFont& font) {
  font_ = font;
  if (IsLive(form_)) RedrawMenuBar(form_, true);
}

template <typename T>
void TXPMenu::SetColorSetting(T XPColorSettings::*setting, T value, bool redraw_menu_bar) {
  // Only the stored setting changes here; the working colours the painters read are then
  // recomputed from all settings and the current environment.
  colors_in_.*setting = value;
  SetGlobalColor();
  if (redraw_menu_bar && IsLive(form_)) RedrawMenuBar(form_, false);
}

void TXPMenu::SetColor(XPColor c) { SetColorSetting(&XPColorSettings::color, c); }
void TXPMenu::SetIconBackColor(XPColor c) { SetColorSetting(&XPColorSettings::icon_back_color, c); }
void TXPMenu::SetMenuBarColor(XPColor c) { SetColorSetting(&XPColorSettings::menu_bar_color, c, true); }
void TXPMenu::SetSelectColor(XPColor c) { SetColorSetting(&XPColorSettings::select_color, c); }
void TXPMenu::SetSelectBorderColor(XPColor c) { SetColorSetting(&XPColorSettings::select_border_color, c); }
void TXPMenu::SetSelectFontColor(XPColor c) { SetColorSetting(&XPColorSettings::select_font_color, c); }
void TXPMenu::SetDisabledColor(XPColor c) { SetColorSetting(&XPColorSettings::disabled_color, c); }
void TXPMenu::SetSeparatorColor(XPColor c) { SetColorSetting(&XPColorSettings::separator_color, c); }
void TXPMenu::SetCheckedColor(XPColor c) { SetColorSetting(&XPColorSettings::checked_color, c); }
void TXPMenu::SetFontColor(XPColor c) { SetColorSetting(&XPColorSettings::font_color, c); }
void TXPMenu::SetUseSystemColors(bool on) { SetColorSetting(&XPColorSettings::use_system_colors, on, true); }
void TXPMenu::SetUseDimColor(bool on) { SetColorSetting(&XPColorSettings::use_dim_color, on); }

template <typename Set>
void TXPMenu::SetStyledSet(Set& current, Set set) {
  if (set == current) return;
  // The form is unstyled while the old set still applies, then styled again under the new one.
  // While inactive only the set changes, and it takes effect at the next SetActive(true).
  const bool restyle = active_ && IsLive(form_);
  if (restyle) InitItems(form_, false, true);
  current = set;
  if (restyle) InitItems(form_, true, true);
}

void TXPMenu::SetXPContainers(XPContainers set) { SetStyledSet(containers_, set); }
void TXPMenu::SetXPControls(XPControls set) { SetStyledSet(controls_, set); }

void TXPMenu::SetDisableSubclassing(bool on) {
  if (on == disable_subclassing_) return;
  // While another instance is the main one, this one stays confined to its form.
  if (!on && MainRef() != nullptr && MainRef() != this) return;
  disable_subclassing_ = on;
  if (on) {
    // Pending forms are dropped, and every other styled form is unstyled before the list is
    // cleared.
    queued_forms_.clear();
    for (QWidget* form : StyledForms()) {
      if (form == form_ || !IsLive(form)) continue;
      InitItems(form, false, true);
      RedrawMenuBar(form, false);
    }
    styled_forms_.clear();
    return;
  }
  // With no main instance left, enabling subclassing makes this one the main instance.
  if (MainRef() == nullptr) MainRef() = this;
  CollectForms();
}

// --- forms ---

QList<QWidget*> TXPMenu::StyledForms() const { return Alive(styled_forms_); }
QList<QWidget*> TXPMenu::QueuedForms() const { return Alive(queued_forms_); }

bool TXPMenu::HasInstanceOfItsOwn(const QWidget* form, const TXPMenu* other_than) {
  // Only direct children are searched; other_than lets a caller skip itself.
  for (const QObject* child : form->children()) {
    const auto* look = qobject_cast<const TXPMenu*>(child);
    if (look != nullptr && look != other_than && look->form_ == form) return true;
  }
  return false;
}

void TXPMenu::CollectForms() {
  // Inside the destructor this does nothing, so unstyling cannot restyle a form.
  if (disable_subclassing_ || destroying_) return;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!IsForm(w) || !IsLive(w) || HasInstanceOfItsOwn(w, this)) continue;
    // The list acts as a set: a form collected twice appears once, yet it is still styled again.
    if (!styled_forms_.contains(QPointer<QWidget>(w))) styled_forms_.append(w);
    InitItems(w, active_, true);
  }
}

void TXPMenu::QueueForm(QWidget* form) {
  // Forms created while the look is inactive, confined or being destroyed are not queued.
  if (!active_ || disable_subclassing_ || destroying_) return;
  if (queued_forms_.contains(QPointer<QWidget>(form))) return;
  queued_forms_.append(form);
  // Only one flush is posted per turn: three forms created together give one StyleQueuedForms
  // call, which styles all three.
  if (flush_posted_) return;
  flush_posted_ = true;
  QMetaObject::invokeMethod(this, &TXPMenu::StyleQueuedForms, Qt::QueuedConnection);
}

void TXPMenu::StyleQueuedForms() {
  flush_posted_ = false;
  // The queue is emptied before styling, so a form created during styling is queued again with a
  // fresh flush instead of being lost or walked twice.
  const QList<QPointer<QWidget>> queue = std::exchange(queued_forms_, {});
  for (const QPointer<QWidget>& form : queue) {
    // A form deleted since it was queued reads as null and fails IsLive; a form that gained its
    // own instance meanwhile is left to that instance.
    if (!IsLive(form) || HasInstanceOfItsOwn(form, this)) continue;
    if (!styled_forms_.contains(form)) styled_forms_.append(form);
    InitItems(form, active_, true);
  }
}

void TXPMenu::UnstyleAll() {
  QList<QWidget*> forms;
  if (IsLive(form_)) forms.append(form_);
  // Other forms are included only when this instance is main and not confined.
  if (GetIsMainXPMenu() && !disable_subclassing_) {
    for (QWidget* form : StyledForms()) {
      if (form != form_ && IsLive(form)) forms.append(form);
    }
  }
  for (QWidget* form : forms) {
    InitItems(form, false, true);
    RedrawMenuBar(form, false);
  }
}

bool TXPMenu::StylesFormOf(const QObject* object) const {
  const auto* w = qobject_cast<const QWidget*>(object);
  const QWidget* window = w != nullptr ? w->window() : nullptr;
  if (window == nullptr) return false;
  // A confined instance answers only for its own form.
  if (window == form_) return true;
  if (disable_subclassing_) return false;
  for (const QPointer<QWidget>& form : styled_forms_) {
    if (form == window) return true;
  }
  return false;
}

// --- styling ---

void TXPMenu::InitItems(QWidget* container, bool enable, bool update) {
  if (!IsLive(container)) return;
  WalkOwned(container, enable, update);
}

void TXPMenu::WalkOwned(QObject* owner, bool enable, bool update) {
  // Walks a copy of the child list, so children added or removed while styling do not disturb the
  // loop.
  const QObjectList children = owner->children();
  for (QObject* child : children) {
    // Null entries and non-widget children are skipped.
    if (child == nullptr || !child->isWidgetType()) continue;
    auto* w = static_cast<QWidget*>(child);
    if (IsForm(w)) {
      // A form the container owns is a form of its own, unless another
      // instance styles it.
      if (!HasInstanceOfItsOwn(w, this)) InitItems(w, enable, update);
      continue;
    }
    InitItem(w, enable, update);
    // Menus are walked through their items.
    if (qobject_cast<QMenu*>(w) != nullptr || qobject_cast<QMenuBar*>(w) != nullptr) continue;
    // Unstyling walks into every widget whatever containers_ says, so nothing hooked under an
    // earlier set stays hooked; styling enters only the container kinds the set allows.
    if (!enable || WalksOwnedComponents(OwnerKindOf(w), containers_)) WalkOwned(w, enable, update);
  }
}

void TXPMenu::InitItem(QObject* component, bool enable, bool update) {
  if (component == nullptr) return;
  // Menu bars, menus and tool bars are tested before the generic QWidget branch, since each of
  // them is also a widget.
  if (auto* bar = qobject_cast<QMenuBar*>(component)) {
    InitMenuBar(bar, enable, update);
  } else if (auto* menu = qobject_cast<QMenu*>(component)) {
    // A menu inside a menu or a menu bar is left to HookMenuTree.
    if (IsPopupMenu(menu)) InitPopupMenu(menu, enable, update);
  } else if (auto* tool_bar = qobject_cast<QToolBar*>(component)) {
    InitToolBar(tool_bar, enable, update);
  } else if (auto* item = qobject_cast<QAction*>(component)) {
    // WalkOwned passes widgets only, so this branch serves callers that pass an action directly.
    HookMenuTree(item, nullptr, enable);
  } else if (auto* control = qobject_cast<QWidget*>(component)) {
    InitControl(control, enable, update);
  }
}

void TXPMenu::InitComponent(QObject* component) {
  // While inactive nothing is registered.
  if (active_) InitItem(component, true, true);
}

void TXPMenu::ActivateMenuItem(QAction* item) { HookMenuTree(item, nullptr, true); }

void TXPMenu::MakeMainXPMenu() {
  TXPMenu* previous = MainRef();
  MainRef() = this;
  // Set directly, because SetDisableSubclassing(false) refuses while another instance is main.
  disable_subclassing_ = false;
  // The previous main instance is confined only after MainRef points here; it unstyles its other
  // forms before this one collects them all again.
  if (previous != nullptr && previous != this) previous->SetDisableSubclassing(true);
  CollectForms();
}

void TXPMenu::InitMenuBar(QMenuBar* bar, bool enable, bool update) {
  InitItemInput in;
  in.component = ComponentKind::kMainMenu;
  in.tag = TagOf(bar);
  in.enable = enable;
  const InitAction action = DecideInitItem(in, controls_, containers_);
  // kNone leaves the bar and its items untouched.
  if (action == InitAction::kNone) return;
  if (action == InitAction::kStyle) {
    XPItemHook::Hook(bar, this);
  } else {
    XPItemHook::Unhook(bar, this);
  }
  // Each item's tree is hooked with the bar as root, so its submenus follow the bar's owner.
  for (QAction* item : bar->actions()) HookMenuTree(item, bar, enable);
  // The rebuild makes the bar lay out its items again under the new look.
  RebuildMenuBar(bar);
  if (update) bar->update();
}

void TXPMenu::InitPopupMenu(QMenu* menu, bool enable, bool update) {
  InitItemInput in;
  in.component = ComponentKind::kPopupMenu;
  in.enable = enable;
  const InitAction action = DecideInitItem(in, controls_, containers_);
  if (action == InitAction::kNone) return;
  if (action == InitAction::kStyle) {
    XPItemHook::Hook(menu, this);
  } else {
    XPItemHook::Unhook(menu, this);
  }
  for (QAction* item : menu->actions()) HookMenuTree(item, menu, enable);
  // Sizes are remeasured once the items have changed their hook.
  RemeasureMenu(menu);
  if (update) menu->update();
}

void TXPMenu::HookMenuTree(QAction* item, QObject* root_menu, bool enable) {
  // Menus may share items and submenus; each is visited once per call.
  QSet<const QObject*> visited;
  // Held in a std::function so the lambda can call itself; it captures visited and root_menu by
  // reference.
  std::function<void(QAction*)> hook = [&](QAction* a) {
    // Shared actions and submenus are hooked once, and a submenu that leads back into its own tree
    // ends the recursion.
    if (a == nullptr || visited.contains(a)) return;
    visited.insert(a);
    // Any result other than kStyle or kUnstyle leaves the item as it is.
    const InitAction action = DecideMenuItemHook(TagOf(a), PaintsItself(a), override_owner_draw_, enable);
    if (action == InitAction::kStyle) XPItemHook::Hook(a, this);
    if (action == InitAction::kUnstyle) XPItemHook::Unhook(a, this);
    QMenu* sub = a->menu();
    if (sub == nullptr || visited.contains(sub)) return;
    visited.insert(sub);
    // A submenu is drawn by the component that draws its menu.
    const TXPMenu* root_owner = root_menu != nullptr ? XPItemHook::OwnerOf(root_menu) : this;
    // Styling hooks a submenu only when this component owns the root; unstyling unhooks it whoever
    // owns the root.
    if (enable && root_owner == this) {
      XPItemHook::Hook(sub, this);
    } else if (!enable) {
      XPItemHook::Unhook(sub, this);
    }
    // The submenu's items are hooked before the submenu is remeasured.
    for (QAction* child : sub->actions()) hook(child);
    RemeasureMenu(sub);
  };
  hook(item);
}

void TXPMenu::InitToolBar(QWidget* bar, bool enable, bool update) {
  InitItemInput in;
  in.component = ComponentKind::kToolBar;
  in.enable = enable;
  const InitAction set_action = DecideInitItem(in, controls_, containers_);
  // The set decides whether tool bars are styled at all; DecideBarHook then settles style or
  // unstyle for this bar.
  if (set_action == InitAction::kNone) return;
  const InitAction action = DecideBarHook(PaintsItself(bar), override_owner_draw_, enable);
  if (action == InitAction::kStyle) XPItemHook::Hook(bar, this);
  if (action == InitAction::kUnstyle) XPItemHook::Unhook(bar, this);
  if (update) bar->update();
}

void TXPMenu::InitControl(QWidget* control, bool enable, bool update) {
  InitItemInput in;
  in.component = ComponentKind::kControl;
  in.control = ControlKindOf(control);
  in.flat = IsFlatSpeedButton(control);
  in.parent = ContainerKindOf(control->parentWidget());
  in.tag = TagOf(control);
  in.parent_tag = TagOf(control->parentWidget());
  in.enable = enable;
  InitAction action = DecideInitItem(in, controls_, containers_);
  // A control that paints itself keeps its own painting, as tool bars do.
  if (action == InitAction::kStyle) action = DecideBarHook(PaintsItself(control), override_owner_draw_, true);
  if (action == InitAction::kNone) return;
  if (action == InitAction::kStyle) {
    TControlSubClass::Attach(control, this, in.control);
  } else if (TControlSubClass* tracker = TControlSubClass::Of(control)) {
    // A control attached by another instance keeps its subclass; only one attached by this
    // instance, or one with no owner, is detached.
    if (tracker->Menu() == this || tracker->Menu() == nullptr) tracker->Detach();
  }
  if (update) control->update();
}

void TXPMenu::RedrawMenuBar(QWidget* form, bool rebuild) {
  // Only a menu bar that is a direct child of form counts.
  auto* bar = form->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
  if (bar == nullptr) return;
  if (rebuild) RebuildMenuBar(bar);
  bar->update();
}

// --- the application hook ---

bool TXPMenu::eventFilter(QObject* watched, QEvent* event) {
  // Every branch returns false below, so the filter only observes and never consumes an event.
  switch (static_cast<int>(event->type())) {
    case kHandOverEvent:
      // Only the first instance to see the event while no main is set takes over; destroying_
      // keeps a dying instance from claiming the role.
      if (watched == qApp && MainRef() == nullptr && !destroying_) {
        MainRef() = this;
        disable_subclassing_ = static_cast<HandOverEvent*>(event)->DisableSubclassing();
        CollectForms();
      }
      break;
    case QEvent::Create:
      // A form is created: the main instance styles it one turn later, when
      // it is complete.
      if (GetIsMainXPMenu() && watched->isWidgetType() && IsForm(static_cast<QWidget*>(watched))) {
        QueueForm(static_cast<QWidget*>(watched));
      }
      break;
    case QEvent::ApplicationPaletteChange:
      // The desktop's colours changed (a dark palette, say): the working
      // colours follow them, whatever the environment probe of a test says.
      if (watched == qApp) {
        SetGlobalColor();
        // Only this instance's own form is repainted.
        if (IsLive(form_)) form_->update();
      }
      break;
    case QEvent::WindowActivate:
      // A styled window active again (the window a command opened has
      // closed): its tool buttons are drawn again, lit only under the pointer.
      if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() && StylesFormOf(watched)) {
        for (QToolBar* bar : static_cast<QWidget*>(watched)->findChildren<QToolBar*>()) {
          // Only tool bars this component actively owns are repainted.
          if (XPItemHook::ActiveOwnerOf(bar) == this) bar->update();
        }
      }
      break;
    case QEvent::ActionAdded:
      // AutoDetect: an item added to a menu this component paints.
      if (auto_detect_ && active_ && XPItemHook::OwnerOf(watched) == this &&
          (qobject_cast<QMenu*>(watched) != nullptr || qobject_cast<QMenuBar*>(watched) != nullptr)) {
        // The new action's tree is hooked with the watched menu as root, so its submenus follow
        // that menu's owner; a pop-up's sizes are then remeasured.
        HookMenuTree(static_cast<QActionEvent*>(event)->action(), watched, true);
        if (auto* menu = qobject_cast<QMenu*>(watched)) RemeasureMenu(menu);
      }
      break;
    case QEvent::Polish:
      // AutoDetect: a tool bar made on a form this component styles.
      if (auto_detect_ && active_ && qobject_cast<QToolBar*>(watched) != nullptr && StylesFormOf(watched)) {
        // InitItem dispatches the tool bar to InitToolBar.
        InitItem(watched, true, true);
      }
      break;
    default: break;
  }
  return false;
}

TXPMenu* CreateMainWindowLook(QWidget* form) {
  auto* look = new TXPMenu(form);
  look->setObjectName(QStringLiteral("XPMenu1"));
  // All settings are applied while inactive, so SetActive(true) at the end styles the forms once
  // with the final configuration.
  look->SetUseSystemColors(true);
  look->SetDrawMenuBar(false);
  look->SetAutoDetect(false);
  look->SetDrawSelect(true);
  look->SetGradient(false);
  look->SetFlatMenu(false);
  look->SetUseDimColor(false);
  look->SetOverrideOwnerDraw(false);
  look->SetIconWidth(24);
  look->SetGrayLevel(10);
  look->SetDimLevel(30);
  look->SetXPControls(XPControls::All());
  // Starts from the application's menu font and changes only its pixel size.
  QFont font = look->Font();
  font.setPixelSize(12);
  look->SetFont(font);
  // Activation styles this form. If this is the main instance, the CollectForms call queued by the
  // constructor styles the other forms a turn later.
  look->SetActive(true);
  return look;
}

}  // namespace lv::uikit
