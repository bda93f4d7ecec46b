/*
 * Catches unmodified F1 presses for the whole application. It finds the help of the active menu
 * item, or of the control that got the key and its parents. It then closes any open popups and
 * hands the request to the application's help.
 */
#include "lvadmin/uikit/help/f1_help_filter.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

#include "lvadmin/uikit/help/app_help.h"

namespace lv::uikit {
namespace {

ControlHelp MenuHelp(QMenu* menu) {
  if (QAction* action = menu->activeAction()) {
    const ControlHelp help = HelpOf(action);
    if (help.HasHelp()) return help;
  }
  // When the active item has no help, the menu itself and its parents are searched.
  QWidget* control = FirstControlWithHelp(menu);
  return control != nullptr ? HelpOf(control) : ControlHelp{};
}

}  // namespace

ControlHelp HelpForF1(QWidget* control) {
  if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) return MenuHelp(menu);
  QWidget* with_help = FirstControlWithHelp(control);
  return with_help != nullptr ? HelpOf(with_help) : ControlHelp{};
}

bool DispatchF1Help(QWidget* control) {
  // The help is read before the popups close, because the menu lookup needs the active popup and
  // its active action.
  const ControlHelp help = HelpForF1(control);
  // An open menu closes, as it would when the help window takes the focus.
  while (QWidget* popup = QApplication::activePopupWidget()) {
    // A popup that refuses to close would stay active and loop forever, so the loop stops there.
    if (!popup->close()) break;
  }
  if (!help.HasHelp()) return AppHelp().HelpShowTableOfContents();
  if (help.keyword) return AppHelp().HelpKeyword(help.keyword_text);
  return AppHelp().HelpContext(help.context);
}

bool F1HelpFilter::eventFilter(QObject* watched, QEvent* event) {
  // A key reaches the window first and then its widget: the widget's turn
  // is the one taken.
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
  // An auto-repeated F1 is swallowed without a new request, so holding the key asks for help once;
  // returning true keeps F1 from reaching the widget.
  if (!key->isAutoRepeat()) DispatchF1Help(static_cast<QWidget*>(watched));
  return true;
}

void InstallF1HelpFilter(QApplication& app) {
  static QPointer<F1HelpFilter> installed;
  // The QPointer turns null when the filter is destroyed along with its application, so a new
  // application object gets a new filter.
  if (installed != nullptr && installed->parent() == &app) return;
  installed = new F1HelpFilter(&app);
  app.installEventFilter(installed);
}

}  // namespace lv::uikit
