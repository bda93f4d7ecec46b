#include "lvadmin/uikit/keyboard_twins.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <utility>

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

// A button that gives a command when pressed (a check box or radio button
// chooses instead).
QAbstractButton* CommandButton(QWidget& widget) {
  if (qobject_cast<QPushButton*>(&widget) == nullptr && qobject_cast<QToolButton*>(&widget) == nullptr) return nullptr;
  return static_cast<QAbstractButton*>(&widget);
}

// A push button that takes the default while it has the focus presses
// itself on Enter, and the dialog shows it as its default meanwhile.
bool TakesTheDefault(const QAbstractButton& button) {
  const auto* push = qobject_cast<const QPushButton*>(&button);
  return push != nullptr && (push->autoDefault() || push->isDefault());
}

// The widgets that a desktop theme lets take Enter for a press of their
// own, where the dialog's default button is meant.
bool PassesEnterOn(const QWidget& widget) {
  if (qobject_cast<const QGroupBox*>(&widget) != nullptr) return true;
  if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) return !combo->isEditable();
  return qobject_cast<const QAbstractButton*>(&widget) != nullptr;
}

QDialog* DialogOf(const QWidget& widget) {
  if (widget.isWindow()) return nullptr;
  return qobject_cast<QDialog*>(widget.window());
}

class DialogEnterKeys : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
      case QEvent::KeyPress: return OnKeyPress(*widget, *static_cast<QKeyEvent*>(event));
      case QEvent::FocusIn: OnFocusIn(*widget, *static_cast<QFocusEvent*>(event)); break;
      case QEvent::FocusOut: OnFocusOut(*widget, *static_cast<QFocusEvent*>(event)); break;
      default: break;
    }
    return false;
  }

 private:
  bool OnKeyPress(QWidget& widget, QKeyEvent& key) {
    if (!IsPlainEnter(key) || DialogOf(widget) == nullptr) return false;
    QAbstractButton* button = CommandButton(widget);
    if (button != nullptr && QApplication::focusWidget() == &widget) {
      if (TakesTheDefault(*button)) return false;  // it presses itself
      // Pressed once, as by the space bar; a held key does not repeat it.
      if (!key.isAutoRepeat() && button->isEnabled()) button->click();
      return true;
    }
    if (!PassesEnterOn(widget)) return false;
    // Not this widget's: the key goes on to its parent, as a key the widget
    // ignored does, and so up to the dialog.
    key.ignore();
    return true;
  }

  // A button that presses itself on Enter without taking the default:
  // while it has the focus the dialog's default button is not shown as
  // such (a pop-up of its own does not count as leaving it).
  void OnFocusIn(QWidget& widget, const QFocusEvent& focus) {
    QAbstractButton* button = CommandButton(widget);
    QDialog* dialog = DialogOf(widget);
    if (button == nullptr || dialog == nullptr || TakesTheDefault(*button)) return;
    if (focus.reason() == Qt::PopupFocusReason) return;
    RestoreDefault();
    for (QPushButton* push : dialog->findChildren<QPushButton*>()) {
      if (push->window() != dialog || !push->isDefault()) continue;
      push->setDefault(false);
      taken_.append(push);
    }
    holder_ = button;
  }

  void OnFocusOut(QWidget& widget, const QFocusEvent& focus) {
    if (&widget != holder_.data() || focus.reason() == Qt::PopupFocusReason) return;
    RestoreDefault();
  }

  void RestoreDefault() {
    for (const QPointer<QWidget>& taken : std::as_const(taken_)) {
      // A button that is being destroyed is a QPushButton no longer.
      if (auto* push = qobject_cast<QPushButton*>(taken.data())) push->setDefault(true);
    }
    taken_.clear();
    holder_ = nullptr;
  }

  // Held as widgets: a focus change may come while one is being destroyed.
  QPointer<QWidget> holder_;
  QList<QPointer<QWidget>> taken_;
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
