/*
 * Sends each draw, size, metric and hint request either to a flat painter or to the Fusion base.
 * Each override first finds who styles the widget. That is either a tracker of a matching kind
 * that is still styled, or the TXPMenu that XPItemHook reports as the active owner of a menu, menu
 * bar, tool bar or action. The override then passes that component's paint context and the
 * tracker's paint state to the painter. When no owner is found, the switch breaks to the
 * QProxyStyle call at the end. Selected list rows and focus frames are recoloured here for every
 * widget.
 */
#include "lvadmin/uikit/flat_style.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>
#include <optional>

#include "lvadmin/uikit/control_sub_class.h"
#include "lvadmin/uikit/txp_menu.h"
#include "lvadmin/uikit/xp_control_painters.h"
#include "lvadmin/uikit/xp_gdi.h"
#include "lvadmin/uikit/xp_item_hook.h"
#include "lvadmin/uikit/xp_menu_painter.h"
#include "lvadmin/uikit/xp_paint_context.h"
#include "lvadmin/uikit/xp_contrast.h"
#include "lvadmin/uikit/xp_system_palette.h"
#include "lvadmin/uikit/xp_tool_bar_painter.h"

namespace lv::uikit {
namespace {

// The tracker of a control painted flat now, of one of the kinds given.
const TControlSubClass* Tracked(const QWidget* w, std::initializer_list<ControlKind> kinds) {
  // A null widget, an untracked control or a tracker whose component is inactive all give null, so
  // the caller falls back to Fusion.
  const TControlSubClass* t = w != nullptr ? TControlSubClass::Of(w) : nullptr;
  if (t == nullptr || !t->Styled()) return nullptr;
  for (ControlKind k : kinds) {
    if (t->Kind() == k) return t;
  }
  return nullptr;
}

// The action an option of a menu or menu bar stands for: by position when
// the item has its place, else by caption (while the items are measured).
const QAction* ActionOf(const QWidget* menu, const QStyleOptionMenuItem& o, bool by_position) {
  // While painting, the item is found at the centre of its rect. When sizing (by_position false),
  // items have no place yet, so the first visible separator, or the first visible action with the
  // same caption before any tab, is taken; two items with the same caption both match the first
  // one.
  if (by_position) {
    if (const auto* m = qobject_cast<const QMenu*>(menu)) return m->actionAt(o.rect.center());
    if (const auto* b = qobject_cast<const QMenuBar*>(menu)) return b->actionAt(o.rect.center());
    return nullptr;
  }
  const bool separator = o.menuItemType == QStyleOptionMenuItem::Separator;
  const QString caption = o.text.section(QLatin1Char('\t'), 0, 0);
  for (const QAction* a : menu->actions()) {
    if (!a->isVisible()) continue;
    if (separator ? a->isSeparator() : (!a->isSeparator() && a->text().section(QLatin1Char('\t'), 0, 0) == caption)) {
      return a;
    }
  }
  return nullptr;
}

// The component that paints this item of this menu or menu bar flat.
const TXPMenu* MenuItemPainter(const QWidget* menu, const QStyleOption* option, bool by_position) {
  const auto* o = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (o == nullptr || menu == nullptr) return nullptr;
  // Both the menu and the item's action must have an active owner; the menu's owner is returned.
  const TXPMenu* look = XPItemHook::ActiveOwnerOf(menu);
  if (look == nullptr) return nullptr;
  const QAction* action = ActionOf(menu, *o, by_position);
  return action != nullptr && XPItemHook::ActiveOwnerOf(action) != nullptr ? look : nullptr;
}

const TXPMenu* MenuPainter(const QWidget* w) {
  return qobject_cast<const QMenu*>(w) != nullptr ? XPItemHook::ActiveOwnerOf(w) : nullptr;
}

const QToolBar* FlatToolBarOf(const QWidget* w) {
  const auto* button = qobject_cast<const QToolButton*>(w);
  // Tool buttons whose object name starts with qt_ are left to Fusion. Only a tool button whose
  // direct parent is a hooked tool bar is drawn flat.
  if (button == nullptr || button->objectName().startsWith(QLatin1String("qt_"))) return nullptr;
  const auto* bar = qobject_cast<const QToolBar*>(button->parentWidget());
  return bar != nullptr && XPItemHook::ActiveOwnerOf(bar) != nullptr ? bar : nullptr;
}

// A flat menu gets a three-pixel frame, any other a one-pixel frame; pixelMetric and both
// background painters use this same width.
int MenuFrameWidth(const TXPMenu& look) { return look.FlatMenu() ? 3 : 1; }

bool RightToLeft(const QStyleOption* o) { return o->direction == Qt::RightToLeft; }

CheckState CheckOf(const QStyleOption* o) {
  // NoChange, the partly checked state, takes precedence over On.
  if ((o->state & QStyle::State_NoChange) != 0) return CheckState::kGrayed;
  return (o->state & QStyle::State_On) != 0 ? CheckState::kChecked : CheckState::kUnchecked;
}

Bevel BevelOf(const QStyleOptionFrame& f) {
  if (f.frameShape == QFrame::NoFrame) return Bevel::kNone;
  if ((f.state & QStyle::State_Sunken) != 0) return Bevel::kLowered;
  if ((f.state & QStyle::State_Raised) != 0) return Bevel::kRaised;
  return Bevel::kNone;
}

int FrameWidthOf(const QWidget* w, const QStyleOptionFrame& f) {
  // A QFrame's own frameWidth takes precedence over the option's lineWidth.
  if (const auto* frame = qobject_cast<const QFrame*>(w)) return frame->frameWidth();
  return f.lineWidth;
}

// The selection of a list row is drawn in the palette's highlight, moved
// (darker under light text, lighter under dark text) just far enough for
// the highlighted text to read on it.
template <typename Option>
Option WithReadableSelection(const Option& o) {
  Option out = o;
  // Only the Active and Inactive groups are adjusted; the Disabled group keeps the palette's
  // highlight.
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    const Rgb text = ToRgb(o.palette.color(g, QPalette::HighlightedText));
    const Rgb highlight = ToRgb(o.palette.color(g, QPalette::Highlight));
    out.palette.setColor(g, QPalette::Highlight, ToQColor(VisibleOn(text, highlight, kReadableContrast)));
  }
  return out;
}

}  // namespace

// The base is a Fusion style created here and owned by the proxy.
FlatStyle::FlatStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {
  setObjectName(QStringLiteral("FlatStyle"));
}

FlatStyle* FlatStyle::Install() {
  // If a FlatStyle is already the application's style it is returned, so a second Install replaces
  // nothing.
  if (auto* style = qobject_cast<FlatStyle*>(QApplication::style())) return style;
  auto* style = new FlatStyle;
  QApplication::setStyle(style);
  return style;
}

void FlatStyle::DrawButtonFocus(const QStyleOption& button, QPainter* p, const QWidget* w) const {
  // A button without focus gets no frame. The frame is inset three pixels and drawn through
  // proxy(), so the PE_FrameFocusRect case below paints it.
  if ((button.state & State_HasFocus) == 0) return;
  QStyleOptionFocusRect focus;
  focus.QStyleOption::operator=(button);
  focus.rect = button.rect.adjusted(3, 3, -3, -3);
  proxy()->drawPrimitive(PE_FrameFocusRect, &focus, p, w);
}

void FlatStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* o, QPainter* p,
                              const QWidget* w) const {
  switch (element) {
    case PE_PanelLineEdit:
      // The panel is filled first, then the flat edit is drawn over it. A line width of 0 means no
      // border; the width passed is at least one pixel.
      if (const TControlSubClass* t = Tracked(w, {ControlKind::kEdit, ControlKind::kMaskEdit})) {
        const auto* f = qstyleoption_cast<const QStyleOptionFrame*>(o);
        const int width = f != nullptr ? f->lineWidth : 0;
        FillRect(p, ToXRect(o->rect), ControlColor(w));
        PaintEdit(p, ContextOf(*t->Menu()), o->rect, w, PaintStateOf(*t), width > 0, std::max(width, 1));
        return;
      }
      break;
    case PE_FrameLineEdit:
      // A tracked edit's frame is already drawn with its panel, so Fusion's frame is suppressed.
      if (Tracked(w, {ControlKind::kEdit, ControlKind::kMaskEdit}) != nullptr) return;
      break;
    case PE_IndicatorCheckBox:
      if (const TControlSubClass* t = Tracked(w, {ControlKind::kCheckBox})) {
        PaintCheckBox(p, ContextOf(*t->Menu()), o->rect, w, PaintStateOf(*t), CheckOf(o));
        return;
      }
      break;
    case PE_IndicatorItemViewItemCheck:
      // The check boxes of list rows: the standard look draws their edge in
      // a shade of the window that vanishes on a dark palette; there they
      // are drawn as the flat look's check boxes.
      if (const TXPMenu* look = TXPMenu::MainInstance();
          look != nullptr && look->Active() && look->Colors().tone == Tone::kDark && w != nullptr) {
        // A default paint state with only enabled set is used, because list rows have no tracker
        // of their own.
        ControlPaintState s;
        s.enabled = (o->state & State_Enabled) != 0;
        PaintCheckBox(p, ContextOf(*look), o->rect, w, s, CheckOf(o));
        return;
      }
      break;
    case PE_IndicatorRadioButton:
      if (const TControlSubClass* t = Tracked(w, {ControlKind::kRadioButton})) {
        PaintRadio(p, ContextOf(*t->Menu()), o->rect, w, PaintStateOf(*t), (o->state & State_On) != 0);
        return;
      }
      break;
    case PE_FrameFocusRect:
      // The focused control is marked by a whole one-pixel frame in the
      // palette's selection colour (its text colour on a selected row), on
      // every palette and however the focus came.
      if (o != nullptr) {
        // The rect is shrunk by one on the right and bottom so the one-pixel frame stays inside
        // the option rect; antialiasing is off to keep the line sharp.
        const bool on_selection = (o->state & State_Selected) != 0;
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setPen(o->palette.color(on_selection ? QPalette::HighlightedText : QPalette::Highlight));
        p->setBrush(Qt::NoBrush);
        p->drawRect(o->rect.adjusted(0, 0, -1, -1));
        p->restore();
        return;
      }
      break;
    case PE_PanelItemViewRow:
    case PE_PanelItemViewItem:
      // Only selected rows are changed. A view item option keeps its full type, so the base style
      // still sees its view fields; any other option is copied as a plain QStyleOption.
      if ((o->state & State_Selected) != 0) {
        if (const auto* v = qstyleoption_cast<const QStyleOptionViewItem*>(o)) {
          const QStyleOptionViewItem item = WithReadableSelection(*v);
          QProxyStyle::drawPrimitive(element, &item, p, w);
        } else {
          const QStyleOption readable = WithReadableSelection(*o);
          QProxyStyle::drawPrimitive(element, &readable, p, w);
        }
        return;
      }
      break;
    case PE_PanelMenu:
      if (const TXPMenu* look = MenuPainter(w)) {
        DrawMenuBackground(p, ContextOf(*look), o->rect, MenuFrameWidth(*look), RightToLeft(o));
        return;
      }
      break;
    case PE_FrameMenu:
      if (const TXPMenu* look = MenuPainter(w)) {
        if (look->FlatMenu()) {
          // A flat menu gets the window border. Any other menu gets a one-pixel frame in a shade
          // of the window, lighter(170) on a dark tone and darker(160) on a light one.
          DrawWindowBorder(p, ContextOf(*look), ToXRect(o->rect), RightToLeft(o));
        } else {
          // The menu's edge stands off what lies under it: darker than the
          // window on a light palette, lighter on a dark one.
          const QColor window = o->palette.color(QPalette::Window);
          const bool dark = look->Colors().tone == Tone::kDark;
          FrameRect(p, ToXRect(o->rect), ToRgb(dark ? window.lighter(170) : window.darker(160)));
        }
        return;
      }
      break;
    default: break;
  }
  QProxyStyle::drawPrimitive(element, o, p, w);
}

void FlatStyle::drawControl(ControlElement element, const QStyleOption* o, QPainter* p,
                            const QWidget* w) const {
  switch (element) {
    case CE_MenuItem:
      // Items are matched by position here because they are laid out by the time they are drawn.
      // MenuItemPainter returns null unless the option is a menu item option, so the cast below is
      // not null.
      if (const TXPMenu* look = MenuItemPainter(w, o, true)) {
        DrawMenuItem(p, ContextOf(*look), *qstyleoption_cast<const QStyleOptionMenuItem*>(o), RightToLeft(o));
        return;
      }
      break;
    case CE_MenuEmptyArea:
      if (const TXPMenu* look = MenuPainter(w)) {
        // This is the same background as PE_PanelMenu, with the same frame width from
        // MenuFrameWidth.
        DrawMenuBackground(p, ContextOf(*look), o->rect, MenuFrameWidth(*look), RightToLeft(o));
        return;
      }
      break;
    case CE_MenuBarItem:
      if (const TXPMenu* look = MenuItemPainter(w, o, true)) {
        DrawMenuBarItem(p, ContextOf(*look), *qstyleoption_cast<const QStyleOptionMenuItem*>(o), RightToLeft(o));
        return;
      }
      break;
    case CE_MenuBarEmptyArea:
      // The empty part of the bar is drawn flat only when its owner also draws the menu bar.
      if (const TXPMenu* look = XPItemHook::ActiveOwnerOf(w); look != nullptr && look->DrawMenuBar()) {
        DrawMenuBarEmptyArea(p, ContextOf(*look), o->rect);
        return;
      }
      break;
    case CE_ShapedFrame:
      if (const TControlSubClass* t = Tracked(w, {ControlKind::kMemo, ControlKind::kRichEdit, ControlKind::kListBox,
                                                  ControlKind::kPanel})) {
        const auto* f = qstyleoption_cast<const QStyleOptionFrame*>(o);
        // An option that is not a frame option falls through to Fusion.
        if (f == nullptr) break;
        const PaintContext ctx = ContextOf(*t->Menu());
        const ControlPaintState s = PaintStateOf(*t);
        const bool border = f->frameShape != QFrame::NoFrame;
        const int width = FrameWidthOf(w, *f);
        switch (t->Kind()) {
          case ControlKind::kMemo: PaintEdit(p, ctx, o->rect, w, s, border, width); break;
          case ControlKind::kRichEdit: PaintRichEdit(p, ctx, o->rect, w, s, border, width); break;
          case ControlKind::kListBox: PaintListBox(p, ctx, o->rect, w, s, border, width); break;
          // A panel gets its bevel from the frame's shape and its raised or sunken state, at least
          // one pixel wide.
          default: PaintPanel(p, o->rect, w, BevelOf(*f), std::max(f->lineWidth, 1), ctx.colors.tone); break;
        }
        return;
      }
      break;
    case CE_PushButton:
      if (const TControlSubClass* t = Tracked(w, {ControlKind::kButton, ControlKind::kBitBtn})) {
        if (const auto* b = qstyleoption_cast<const QStyleOptionButton*>(o)) {
          const ButtonClass kind = t->Kind() == ControlKind::kBitBtn ? ButtonClass::kBitBtn : ButtonClass::kButton;
          PaintButton(p, ContextOf(*t->Menu()), *b, w, PaintStateOf(*t), kind);
          // The focus frame is drawn after the button so it lies on top.
          DrawButtonFocus(*b, p, w);
          return;
        }
      }
      break;
    case CE_ItemViewItem:
      // Only selected items that carry a view option are redrawn with the adjusted highlight.
      if ((o->state & State_Selected) != 0) {
        if (const auto* v = qstyleoption_cast<const QStyleOptionViewItem*>(o)) {
          const QStyleOptionViewItem item = WithReadableSelection(*v);
          QProxyStyle::drawControl(element, &item, p, w);
          return;
        }
      }
      break;
    case CE_ToolBar:
      if (XPItemHook::ActiveOwnerOf(w) != nullptr) {
        // A hooked tool bar is only filled with the colour of its background role.
        FillRect(p, ToXRect(o->rect), ToRgb(w->palette().color(w->backgroundRole())));
        return;
      }
      break;
    default: break;
  }
  QProxyStyle::drawControl(element, o, p, w);
}

void FlatStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* o, QPainter* p,
                                   const QWidget* w) const {
  switch (control) {
    case CC_ComboBox:
      if (const TControlSubClass* t = Tracked(w, {ControlKind::kCombo})) {
        if (const auto* c = qstyleoption_cast<const QStyleOptionComboBox*>(o)) {
          PaintCombo(p, ContextOf(*t->Menu()), *c, w, PaintStateOf(*t), pixelMetric(PM_ScrollBarExtent, o, w));
          return;
        }
      }
      break;
    case CC_ToolButton:
      if (const auto* b = qstyleoption_cast<const QStyleOptionToolButton*>(o)) {
        // Tool bar buttons are checked first, so a tool button under a hooked bar is drawn by the
        // tool bar painter even if it is also tracked as a speed button.
        if (const QToolBar* bar = FlatToolBarOf(w)) {
          // Lit only while the pointer is really on it: a button whose
          // command opened a window keeps its hover state until the pointer
          // moves again, though the pointer left it long ago.
          QStyleOptionToolButton now = *b;
          // Hover is cleared when the cursor position, mapped into the button, lies outside the
          // button's rect.
          if ((now.state & State_MouseOver) != 0 && !w->rect().contains(w->mapFromGlobal(QCursor::pos()))) {
            now.state &= ~State_MouseOver;
          }
          ToolBarDrawButton(p, ContextOf(*XPItemHook::ActiveOwnerOf(bar)), now, *bar);
          return;
        }
        if (const TControlSubClass* t = Tracked(w, {ControlKind::kSpeedButton})) {
          PaintSpeedButton(p, ContextOf(*t->Menu()), *b, w, PaintStateOf(*t));
          // A speed button of a dialog takes the focus, and Enter, too.
          DrawButtonFocus(*b, p, w);
          return;
        }
      }
      break;
    case CC_GroupBox:
      if (const TControlSubClass* t = Tracked(w, {ControlKind::kGroupBox})) {
        if (const auto* g = qstyleoption_cast<const QStyleOptionGroupBox*>(o)) {
          // The group box painter gets the base style and the tone, but no paint state.
          PaintGroupBox(p, *g, w, baseStyle(), t->Menu()->Colors().tone);
          return;
        }
      }
      break;
    default: break;
  }
  QProxyStyle::drawComplexControl(control, o, p, w);
}

QSize FlatStyle::sizeFromContents(ContentsType type, const QStyleOption* o, const QSize& size,
                                  const QWidget* w) const {
  if (type == CT_MenuItem || type == CT_MenuBarItem) {
    // Sizing matches items by caption, because sizes are asked for before the items have a place.
    if (const TXPMenu* look = MenuItemPainter(w, o, false)) {
      return MeasureMenuOption(ContextOf(*look), *qstyleoption_cast<const QStyleOptionMenuItem*>(o), size,
                               w->font(), type == CT_MenuBarItem);
    }
  }
  return QProxyStyle::sizeFromContents(type, o, size, w);
}

int FlatStyle::pixelMetric(PixelMetric metric, const QStyleOption* o, const QWidget* w) const {
  // The width returned here matches the width the background is painted with, so menu contents sit
  // inside the drawn frame.
  if (metric == PM_MenuPanelWidth) {
    if (const TXPMenu* look = MenuPainter(w)) return MenuFrameWidth(*look);
  }
  return QProxyStyle::pixelMetric(metric, o, w);
}

int FlatStyle::styleHint(StyleHint hint, const QStyleOption* o, const QWidget* w, QStyleHintReturn* data) const {
  // A combo box with more items than it shows at once (the 256 COM
  // numbers) opens a list of that many rows that scrolls, not a menu of
  // every item as tall as the screen.
  if (hint == SH_ComboBox_Popup) {
    // Returning 0 turns off the popup-as-menu hint. For example, 256 items with maxVisibleItems 10
    // give a scrolling list of 10 rows; a combo with no more items than it shows keeps the base
    // style's choice.
    if (const auto* combo = qobject_cast<const QComboBox*>(w); combo != nullptr && combo->count() > combo->maxVisibleItems()) {
      return 0;
    }
  }
  return QProxyStyle::styleHint(hint, o, w, data);
}

}  // namespace lv::uikit
