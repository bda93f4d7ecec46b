// Keyboard twins of the mouse on rows and in popup menus:
// - Enter or Return on the current row of a view does what a double click
//   on that row does, for the views that ask for it;
// - Shift+F10 and the Menu key open the focused control's popup menu, as a
//   right click does: the control gets the context-menu event that Qt sends
//   for the keyboard, placed on its cursor rectangle (a view's current row).
#pragma once

#include <QAbstractItemView>
#include <QApplication>

namespace lv::uikit {

// Enter and Return on the view's current row emit its doubleClicked signal
// and go no further (so a dialog's default button is not pressed too).
void EnterActsAsDoubleClick(QAbstractItemView& view);

// Shift+F10 and the Menu key, for every window of the application.
void InstallContextMenuKeys(QApplication& app);

}  // namespace lv::uikit
