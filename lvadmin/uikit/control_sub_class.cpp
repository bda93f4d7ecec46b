/*
 * Keeps one tracker per control in a static map. It feeds the control's focus, left-button, Space,
 * hover, enable and palette events, and its button signals, into a ControlState, and repaints
 * whenever Apply reports a change. Attach reuses a control's existing tracker and only updates its
 * menu and kind. The destructor drops the map entry only if the entry still points at this
 * tracker. Once the styling component is gone or inactive, the filter unhooks itself at the
 * control's next event and deletes the tracker later.
 */
#include "lvadmin/uikit/control_sub_class.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>

#include "lvadmin/uikit/txp_menu.h"

namespace lv::uikit {
namespace {

// Trackers by control; the GUI thread only.
QHash<const QWidget*, TControlSubClass*>& Trackers() {
  static QHash<const QWidget*, TControlSubClass*> trackers;
  return trackers;
}

}  // namespace

TControlSubClass::TControlSubClass(QWidget* control, TXPMenu* menu, ControlKind kind)
    : QObject(control), control_(control), menu_(menu), kind_(kind) {
  setObjectName("TControlSubClass");
  // The constructor is private, and Attach calls it only after Of found no tracker, so the map
  // keeps one tracker per control.
  Trackers().insert(control_, this);
  control_->installEventFilter(this);
  // Setting the check state clears hot; pushing a button repaints it.
  if (auto* check = qobject_cast<QCheckBox*>(control_)) {
    connect(check, &QCheckBox::stateChanged, this, [this] { Feed(ControlEvent::kCheckChanged); });
  } else if (auto* button = qobject_cast<QAbstractButton*>(control_)) {
    connect(button, &QAbstractButton::toggled, this, [this] { Feed(ControlEvent::kCheckChanged); });
  }
  if (auto* button = qobject_cast<QAbstractButton*>(control_)) {
    connect(button, &QAbstractButton::pressed, this, [this] { Feed(ControlEvent::kButtonState); });
    connect(button, &QAbstractButton::released, this, [this] { Feed(ControlEvent::kButtonState); });
  }
}

TControlSubClass::~TControlSubClass() {
  // The check against this stops a tracker whose entry eventFilter already removed from dropping a
  // newer tracker of the same control.
  if (Trackers().value(control_, nullptr) == this) Trackers().remove(control_);
}

TControlSubClass* TControlSubClass::Attach(QWidget* control, TXPMenu* menu, ControlKind kind) {
  if (TControlSubClass* tracker = Of(control)) {
    tracker->menu_ = menu;
    tracker->kind_ = kind;
    return tracker;
  }
  return new TControlSubClass(control, menu, kind);
}

TControlSubClass* TControlSubClass::Of(const QWidget* control) {
  return Trackers().value(control, nullptr);
}

int TControlSubClass::Count() { return static_cast<int>(Trackers().size()); }

void TControlSubClass::Detach() {
  control_->removeEventFilter(this);
  // control_ is copied before delete this, because the member cannot be read afterwards.
  QWidget* control = control_;
  delete this;
  control->update();
}

bool TControlSubClass::Styled() const { return menu_ != nullptr && menu_->Active(); }

bool TControlSubClass::DoubleClickPresses() const {
  return kind_ == ControlKind::kButton || kind_ == ControlKind::kBitBtn ||
         kind_ == ControlKind::kSpeedButton || kind_ == ControlKind::kCheckBox;
}

void TControlSubClass::Feed(ControlEvent event) {
  // Apply is told whether the control is enabled and whether a double click counts as a press for
  // this kind; only a true result is counted and repainted.
  if (state_.Apply(event, control_->isEnabled(), DoubleClickPresses())) {
    ++paint_requests_;
    control_->update();
  }
}

bool TControlSubClass::eventFilter(QObject* watched, QEvent* event) {
  if (watched != control_) return false;
  if (!Styled()) {
    // The component went away or was switched off: stop tracking at the
    // control's next event and let it paint as it is. From now on the
    // control counts as untracked, so it can be styled afresh.
    if (Trackers().value(control_, nullptr) == this) Trackers().remove(control_);
    control_->removeEventFilter(this);
    control_->update();
    // deleteLater rather than delete, because this filter call is still running.
    deleteLater();
    return false;
  }
  switch (event->type()) {
    case QEvent::FocusIn: Feed(ControlEvent::kFocusIn); break;
    case QEvent::FocusOut: Feed(ControlEvent::kFocusOut); break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Feed(event->type() == QEvent::MouseButtonPress     ? ControlEvent::kMouseDown
             : event->type() == QEvent::MouseButtonRelease ? ControlEvent::kMouseUp
                                                           : ControlEvent::kDoubleClick);
      }
      break;
    case QEvent::KeyPress:
      // Every key-down counts, repeats included; only the first one paints.
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) Feed(ControlEvent::kSpaceDown);
      break;
    case QEvent::KeyRelease: {
      const auto* key = static_cast<QKeyEvent*>(event);
      // Auto-repeated releases are skipped, so a held Space ends only on the real release.
      if (key->key() == Qt::Key_Space && !key->isAutoRepeat()) Feed(ControlEvent::kSpaceUp);
      break;
    }
    case QEvent::Enter: Feed(ControlEvent::kMouseEnter); break;
    case QEvent::Leave: Feed(ControlEvent::kMouseLeave); break;
    case QEvent::EnabledChange: Feed(ControlEvent::kEnabledChanged); break;
    case QEvent::PaletteChange: Feed(ControlEvent::kPaletteChanged); break;
    default: break;
  }
  return false;
}

}  // namespace lv::uikit
