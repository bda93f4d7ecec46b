// Keyboard twins of the mouse on rows and in popup menus:
// - Enter or Return on the current row of a view does what a double click
//   on that row does, for the views that ask for it;
// - Shift+F10 and the Menu key open the focused control's popup menu, as a
//   right click does: the control gets the context-menu event that Qt sends
//   for the keyboard, placed on its cursor rectangle (a view's current row);
// - Enter or Return in a dialog presses the focused button, and in a field
//   the dialog's default button, whatever the desktop's theme makes of
//   those keys.
#pragma once

#include <QAbstractItemView>
#include <QApplication>

namespace lv::uikit {

// Enter and Return on the view's current row emit its doubleClicked signal
// and go no further (so a dialog's default button is not pressed too).
void EnterActsAsDoubleClick(QAbstractItemView& view);

// Shift+F10 and the Menu key, for every window of the application.
void InstallContextMenuKeys(QApplication& app);

// Enter and Return in every dialog of the application, under Qt's own
// theme and a desktop's alike (GNOME's, and so the GTK 3 theme built on it,
// counts them among the keys that press buttons):
// - on a push button or tool button that has the focus they press that
//   button, as the space bar does; while such a button that does not take
//   the default itself (a tool button) has the focus, no other button of
//   the dialog shows that it is the default;
// - in a field, on a check box, a radio button or a closed combo box they
//   go on to the dialog, which presses its default button (a group box
//   does not take them from a field inside it as a press of its check box);
// - an open combo box's list takes them for its item, as it always does.
void InstallDialogEnterKeys(QApplication& app);

}  // namespace lv::uikit
