// Keyboard twins of the mouse on rows and in popup menus:
// - Enter or Return on the current row of a view does what a double click
//   on that row does, for the views that ask for it;
// - Shift+F10 and the Menu key open the focused control's popup menu, as a
//   right click does: the control gets the context-menu event that Qt sends
//   for the keyboard, placed on its cursor rectangle (a view's current row);
// - Enter or Return in a field of a dialog presses the dialog's default
//   button, whatever the desktop's theme makes of those keys.
#pragma once

#include <QAbstractItemView>
#include <QApplication>

namespace lv::uikit {

// Enter and Return on the view's current row emit its doubleClicked signal
// and go no further (so a dialog's default button is not pressed too).
void EnterActsAsDoubleClick(QAbstractItemView& view);

// Shift+F10 and the Menu key, for every window of the application.
void InstallContextMenuKeys(QApplication& app);

// Enter and Return in every dialog of the application. A desktop theme may
// count them among the keys that press buttons (GNOME's does, and so the
// GTK 3 theme built on it): a group box then takes them as a press of its
// check box when they come from a field inside it, and a check box, radio
// button, closed combo box or push button that does not take the default
// presses itself. None of those gets them here: they go on to the dialog,
// which presses its default button, as under Qt's own theme. A push button
// that takes the default while it has the focus still presses itself.
void InstallDialogEnterKeys(QApplication& app);

}  // namespace lv::uikit
