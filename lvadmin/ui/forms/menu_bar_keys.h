// The menu bar's keyboard, as desktops expect it: every menu of the bar
// has a mnemonic (menu_mnemonics.h), and F10 opens the first menu shown.
#pragma once

#include <QMainWindow>
#include <QStringList>

namespace lv::ui {

// Installs F10 on the window (once, at construction).
void InstallMenuBarKey(QMainWindow& window);

// Marks the mnemonics of the menu bar's menus, after their captions are
// set. Menus named in exclusive are never shown together (one at a time).
void MarkMenuMnemonics(QMainWindow& window, const QStringList& exclusive);

}  // namespace lv::ui
