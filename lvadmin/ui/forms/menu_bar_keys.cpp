/*
 * Gives a main window's menu bar its keyboard: an F10 shortcut that activates the bar's first
 * usable menu, and mnemonics that WithMnemonics works out for the titles of the bar's menus.
 */
#include "lvadmin/ui/forms/menu_bar_keys.h"

#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <vector>

#include "lvadmin/ui/presenters/menu_mnemonics.h"

namespace lv::ui {

void InstallMenuBarKey(QMainWindow& window) {
  auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), &window);
  f10->setObjectName("menu_bar_key");
  f10->setContext(Qt::WindowShortcut);
  QObject::connect(f10, &QShortcut::activated, &window, [&window] {
    QMenuBar* bar = window.menuBar();
    for (QAction* top : bar->actions()) {
      // Hidden or disabled top entries and entries without a menu are passed over; when none is
      // left, F10 does nothing.
      if (top->isVisible() && top->isEnabled() && top->menu() != nullptr) {
        bar->setFocus(Qt::ShortcutFocusReason);
        bar->setActiveAction(top);
        return;
      }
    }
  });
}

void MarkMenuMnemonics(QMainWindow& window, const QStringList& exclusive) {
  std::vector<QMenu*> menus;
  std::vector<MenuCaption> captions;
  for (QAction* top : window.menuBar()->actions()) {
    QMenu* menu = top->menu();
    if (menu == nullptr) continue;
    menus.push_back(menu);
    // Menus named in exclusive get 0 and the rest -1; the loop below relies on WithMnemonics
    // returning one title per caption, in order.
    captions.push_back({menu->title().toStdString(), exclusive.contains(menu->objectName()) ? 0 : -1});
  }
  const std::vector<std::string> marked = WithMnemonics(captions);
  for (std::size_t i = 0; i < menus.size(); ++i) menus[i]->setTitle(QString::fromStdString(marked[i]));
}

}  // namespace lv::ui
