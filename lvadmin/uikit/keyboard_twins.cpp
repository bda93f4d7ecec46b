#include "lvadmin/uikit/keyboard_twins.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPointer>

namespace lv::uikit {
namespace {

class EnterFilter : public QObject {
 public:
  explicit EnterFilter(QAbstractItemView& view) : QObject(&view), view_(view) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &view_ || event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    // A key an editor inside the view passed on is not the view's.
    if (QApplication::focusWidget() != &view_) return false;
    const QModelIndex current = view_.currentIndex();
    if (!current.isValid()) return false;
    emit view_.doubleClicked(current);
    return true;
  }

 private:
  QAbstractItemView& view_;
};

bool IsContextMenuKey(const QKeyEvent& key) {
  const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
  if (key.key() == Qt::Key_Menu) return mods == Qt::NoModifier;
  return key.key() == Qt::Key_F10 && mods == Qt::ShiftModifier;
}

class ContextMenuKeys : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat() || !IsContextMenuKey(*key)) return false;
    // A key press reaches the focus widget first, then its parents: act
    // once, for the widget that has the focus.
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr || watched != target || !target->isEnabled()) return false;
    // Where Qt puts a context menu asked for by the keyboard.
    const QPoint at = target->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at), key->modifiers());
    QCoreApplication::sendEvent(target, &menu);
    return true;
  }
};

}  // namespace

void EnterActsAsDoubleClick(QAbstractItemView& view) { view.installEventFilter(new EnterFilter(view)); }

void InstallContextMenuKeys(QApplication& app) {
  static QPointer<ContextMenuKeys> installed;
  if (installed) return;
  installed = new ContextMenuKeys(&app);
  app.installEventFilter(installed);
}

}  // namespace lv::uikit
