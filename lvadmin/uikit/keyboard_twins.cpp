#include "lvadmin/uikit/keyboard_twins.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace lv::uikit {
namespace {

// Enter or Return with no modifier but the keypad's.
bool IsPlainEnter(const QKeyEvent& key) {
  if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return false;
  return (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

class EnterFilter : public QObject {
 public:
  explicit EnterFilter(QAbstractItemView& view) : QObject(&view), view_(view) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &view_ || event->type() != QEvent::KeyPress) return false;
    if (!IsPlainEnter(*static_cast<QKeyEvent*>(event))) return false;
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

// The widgets that a desktop theme lets take Enter for a press of their
// own, where the dialog's default button is meant.
bool PassesEnterOn(const QWidget& widget) {
  if (qobject_cast<const QGroupBox*>(&widget) != nullptr) return true;
  if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) return !combo->isEditable();
  if (const auto* push = qobject_cast<const QPushButton*>(&widget)) return !push->autoDefault() && !push->isDefault();
  return qobject_cast<const QAbstractButton*>(&widget) != nullptr;
}

class DialogEnterKeys : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!IsPlainEnter(*key)) return false;
    const auto* widget = static_cast<QWidget*>(watched);
    if (widget->isWindow() || qobject_cast<const QDialog*>(widget->window()) == nullptr) return false;
    if (!PassesEnterOn(*widget)) return false;
    // Not this widget's: the key goes on to its parent, as a key the widget
    // ignored does, and so up to the dialog.
    key->ignore();
    return true;
  }
};

// One filter of the kind for the application, however often asked for.
template <typename Filter>
void InstallOnce(QApplication& app) {
  static QPointer<Filter> installed;
  if (installed) return;
  installed = new Filter(&app);
  app.installEventFilter(installed);
}

}  // namespace

void EnterActsAsDoubleClick(QAbstractItemView& view) { view.installEventFilter(new EnterFilter(view)); }

void InstallContextMenuKeys(QApplication& app) { InstallOnce<ContextMenuKeys>(app); }

void InstallDialogEnterKeys(QApplication& app) { InstallOnce<DialogEnterKeys>(app); }

}  // namespace lv::uikit
