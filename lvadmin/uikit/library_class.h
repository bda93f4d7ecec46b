// What a widget stands for in the class library the forms were designed
// with, and its Tag. Both come from widget properties, so the flat look and
// the form localisation read the same answer:
//   "libraryClass" (string): the class when the toolkit's class does not
//     say it: "TBitBtn" on a QPushButton (a button with a glyph), "TSpeedButton"
//     on a QToolButton outside a tool bar (flat when autoRaise is on),
//     "TPanel" on a QFrame, "TRadioGroup" on a QGroupBox, "TFrame" on a QWidget;
//   "tag" (int): the Tag (999 keeps the standard look; 1000, 1001 and 1002
//     choose button variants);
//   "paintsItself" (bool): on a QAction, a QToolBar or a control that draws
//     itself; the flat look then leaves it alone unless OverrideOwnerDraw is on;
//   "numGlyphs" (int): how many state glyphs a speed button's icon carries
//     (2 disabled: the icon's Disabled mode, 3 pressed: Active mode, 4 down:
//     the On state);
//   "transparent" (bool): a tool bar whose buttons get no background fill.
#pragma once

#include <QObject>
#include <QWidget>
#include <string>
#include <vector>

#include "lvadmin/uikit/xp_init_item.h"

namespace lv::uikit {

inline constexpr char kLibraryClassProperty[] = "libraryClass";
inline constexpr char kTagProperty[] = "tag";
inline constexpr char kPaintsItselfProperty[] = "paintsItself";
inline constexpr char kNumGlyphsProperty[] = "numGlyphs";
inline constexpr char kTransparentProperty[] = "transparent";

int TagOf(const QObject* object);
void SetTag(QObject* object, int tag);
bool PaintsItself(const QObject* object);

// The class-library class of the widget and its bases, most derived first,
// for example {"TBitBtn", "TButton", "TButtonControl"}.
std::vector<std::string> LibraryClassChain(const QWidget* widget);

// A form: a window that is neither a pop-up, a tool tip nor the desktop.
bool IsForm(const QWidget* widget);

// The control kind a widget is styled as (kNone for anything else).
ControlKind ControlKindOf(const QWidget* widget);

// What the widget is as the parent of a control.
ContainerKind ContainerKindOf(const QWidget* widget);

OwnerKind OwnerKindOf(const QWidget* widget);

// A speed button's Flat.
bool IsFlatSpeedButton(const QWidget* widget);

}  // namespace lv::uikit
