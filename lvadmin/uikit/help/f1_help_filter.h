// F1 as the class library handles it: an application event filter turns
// the key into a help request for the control the user is in. In an open
// menu that is the active item, then the menu and its parents; elsewhere
// the control that got the key (the focused one) and its parents. The
// first with help decides: context help goes to the application's
// HelpContext, keyword help to HelpKeyword; without any, the table of
// contents.
#pragma once

#include <QObject>

#include "lvadmin/uikit/help/control_help.h"

class QApplication;

namespace lv::uikit {

// The help F1 pressed in this control asks for (HasHelp() false: none, the
// table of contents); an open menu takes the key from any control.
ControlHelp HelpForF1(QWidget* control);
// Runs the request for F1 pressed in the control; true when a viewer took it.
bool DispatchF1Help(QWidget* control);

class F1HelpFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs one filter on the application (again: nothing more).
void InstallF1HelpFilter(QApplication& app);

}  // namespace lv::uikit
