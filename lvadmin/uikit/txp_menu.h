// TXPMenu: the flat look of the administrator's windows. A component without
// a window of its own, placed on a form: the first one made is the main
// instance and styles every form of the program (forms made later are styled
// one turn of the event loop after they are created); a later one, on a
// dialog, styles only its own form. Styling registers the form's menus,
// menu items, tool bars and standard controls (edits, memos, rich edits,
// list boxes, combo boxes, check boxes, radio buttons, buttons, bit buttons,
// flat speed buttons, panels, group boxes) with this component; the one
// application-wide style (FlatStyle) then paints flat exactly what an active
// component has registered, and everything else as the standard look.
// Switching the look off unregisters and repaints: the component never
// changes a widget's own properties.
#pragma once

#include <QEvent>
#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "lvadmin/uikit/xp_settings.h"
#include "lvadmin/uikit/xp_working_colors.h"

class QAction;
class QMenu;
class QMenuBar;

namespace lv::uikit {

// What the look reads from the display: the system colours and its depth.
struct XPEnvironment {
  SystemColors system;
  int bits_per_pixel = 32;
};
using XPEnvironmentProbe = std::function<XPEnvironment()>;

class TXPMenu : public QObject {
  Q_OBJECT
 public:
  // The message by which a dying main instance lets another take over; its
  // value carries the dying instance's DisableSubclassing.
  static constexpr QEvent::Type kHandOverEvent = static_cast<QEvent::Type>(48306);

  // Placed on form (its owner). Installs the application's flat style.
  explicit TXPMenu(QWidget* form);
  ~TXPMenu() override;

  // Where the system colours and the display depth come from; an empty
  // probe restores the default (the application palette, the primary screen).
  static void SetEnvironmentProbe(XPEnvironmentProbe probe);
  static XPEnvironment CurrentEnvironment();

  static TXPMenu* MainInstance();
  bool GetIsMainXPMenu() const;

  // --- properties, with the defaults the constructor gives ---
  bool Active() const { return active_; }  // false
  void SetActive(bool active);
  QWidget* Form() const { return form_.data(); }
  void SetForm(QWidget* form);
  QFont Font() const { return font_; }  // the screen's menu font
  void SetFont(const QFont& font);
  int DimLevel() const { return dim_level_; }  // 30
  void SetDimLevel(int level) { dim_level_ = level; }
  int GrayLevel() const { return gray_level_; }  // 10
  void SetGrayLevel(int level) { gray_level_ = level; }
  bool DrawMenuBar() const { return draw_menu_bar_; }  // false
  void SetDrawMenuBar(bool on) { draw_menu_bar_ = on; }
  // Colour properties (defaults in XPColorSettings); setting one works the
  // working colours out again.
  const XPColorSettings& ColorSettings() const { return colors_in_; }
  void SetColor(XPColor c);
  void SetIconBackColor(XPColor c);
  void SetMenuBarColor(XPColor c);  // also redraws the menu bar
  void SetSelectColor(XPColor c);
  void SetSelectBorderColor(XPColor c);
  void SetSelectFontColor(XPColor c);
  void SetDisabledColor(XPColor c);
  void SetSeparatorColor(XPColor c);
  void SetCheckedColor(XPColor c);
  void SetFontColor(XPColor c);
  bool UseSystemColors() const { return colors_in_.use_system_colors; }  // true
  void SetUseSystemColors(bool on);  // also redraws the menu bar
  bool UseDimColor() const { return colors_in_.use_dim_color; }  // false
  void SetUseDimColor(bool on);
  int IconWidth() const { return icon_width_; }  // 24
  void SetIconWidth(int width) { icon_width_ = width; }
  bool DrawSelect() const { return draw_select_; }  // true
  void SetDrawSelect(bool on) { draw_select_ = on; }
  bool OverrideOwnerDraw() const { return override_owner_draw_; }  // false
  void SetOverrideOwnerDraw(bool on) { override_owner_draw_ = on; }
  bool Gradient() const { return gradient_; }  // false
  void SetGradient(bool on) { gradient_ = on; }
  bool FlatMenu() const { return flat_menu_; }  // false
  void SetFlatMenu(bool on) { flat_menu_ = on; }
  bool AutoDetect() const { return auto_detect_; }  // false
  void SetAutoDetect(bool on) { auto_detect_ = on; }
  XPContainers Containers() const { return containers_; }  // all ten
  void SetXPContainers(XPContainers set);
  XPControls Controls() const { return controls_; }  // all seventeen
  void SetXPControls(XPControls set);
  bool DisableSubclassing() const { return disable_subclassing_; }  // false
  void SetDisableSubclassing(bool on);

  // --- what the painters read ---
  const WorkingColors& Colors() const { return colors_; }
  bool HighColor() const { return IsHighColor(bits_per_pixel_); }
  int BitsPerPixel() const { return bits_per_pixel_; }

  // --- styling ---
  // Styles every form of the program (unless DisableSubclassing).
  void CollectForms();
  // InitItem for every component container owns, walking into what they
  // own; a form that is being destroyed is never walked.
  void InitItems(QWidget* container, bool enable, bool update);
  void InitItem(QObject* component, bool enable, bool update);
  // Styles component when the look is active.
  void InitComponent(QObject* component);
  // Hooks a menu item and its whole subtree.
  void ActivateMenuItem(QAction* item);
  // Makes this the main instance (the previous one gets DisableSubclassing).
  void MakeMainXPMenu();

  QList<QWidget*> StyledForms() const;
  QList<QWidget*> QueuedForms() const;

 protected:
  // The hook on the application: forms created, the hand-over message,
  // items added to styled menus.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class HandOverEvent;

  void Loaded();
  void SetGlobalColor();
  // A colour setting, the working colours worked out again (and the menu
  // bar redrawn).
  template <typename T>
  void SetColorSetting(T XPColorSettings::*setting, T value, bool redraw_menu_bar = false);
  // The containers or controls styled: the form unstyled and styled again
  // with the new set while the look is active.
  template <typename Set>
  void SetStyledSet(Set& current, Set set);
  void QueueForm(QWidget* form);
  void StyleQueuedForms();
  void WalkOwned(QObject* owner, bool enable, bool update);
  void InitMenuBar(QMenuBar* bar, bool enable, bool update);
  void InitPopupMenu(QMenu* menu, bool enable, bool update);
  void HookMenuTree(QAction* item, QObject* root_menu, bool enable);
  void InitToolBar(QWidget* bar, bool enable, bool update);
  void InitControl(QWidget* control, bool enable, bool update);
  void RedrawMenuBar(QWidget* form, bool rebuild);
  void UnstyleAll();
  bool StylesFormOf(const QObject* object) const;
  static bool HasInstanceOfItsOwn(const QWidget* form, const TXPMenu* other_than);

  bool active_ = false;
  QPointer<QWidget> form_;
  QFont font_;
  XPColorSettings colors_in_;
  WorkingColors colors_;
  int bits_per_pixel_ = 32;
  int icon_width_ = 24;
  bool draw_select_ = true;
  bool override_owner_draw_ = false;
  bool gradient_ = false;
  bool flat_menu_ = false;
  bool auto_detect_ = false;
  XPContainers containers_ = XPContainers::All();
  XPControls controls_ = XPControls::All();
  int gray_level_ = 10;
  int dim_level_ = 30;
  bool draw_menu_bar_ = false;
  bool disable_subclassing_ = false;
  bool destroying_ = false;
  bool flush_posted_ = false;
  QList<QPointer<QWidget>> queued_forms_;
  QList<QPointer<QWidget>> styled_forms_;
};

// The main window's instance: XPMenu1 on form with its configuration
// (active, system colours, no menu-bar painting, no auto-detection,
// selections drawn, no gradient, no flat menu frame, no dimmed selection,
// owner drawing kept, icon strip 24, grey level 10, dim level 30, all
// seventeen control kinds, a 12-pixel menu font).
TXPMenu* CreateMainWindowLook(QWidget* form);

}  // namespace lv::uikit
