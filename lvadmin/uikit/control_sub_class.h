// TControlSubClass: the tracker of one styled control. It watches the
// control's events (an event filter, a child of the control, so it dies
// with it), keeps the control's hot, pressed and space-key state, and asks
// for a repaint when that state changes; the application's style paints
// the control flat from this state while the component that styled it is
// active. A control never has more than one tracker.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "lvadmin/uikit/xp_control_state.h"
#include "lvadmin/uikit/xp_init_item.h"

namespace lv::uikit {

class TXPMenu;

class TControlSubClass : public QObject {
  Q_OBJECT
 public:
  ~TControlSubClass() override;

  // The control's tracker, made on first use and handed to menu afterwards.
  static TControlSubClass* Attach(QWidget* control, TXPMenu* menu, ControlKind kind);
  // The control's tracker, or null.
  static TControlSubClass* Of(const QWidget* control);
  // The number of controls tracked now (a check for leaks).
  static int Count();

  // Stops tracking: the tracker goes and the control repaints as it is.
  void Detach();

  QWidget* Control() const { return control_; }
  TXPMenu* Menu() const { return menu_.data(); }
  ControlKind Kind() const { return kind_; }
  const ControlFlags& Flags() const { return state_.Flags(); }
  // Painted flat: the component that styled the control exists and is active.
  bool Styled() const;
  // How often the state asked for a repaint.
  int PaintRequests() const { return paint_requests_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TControlSubClass(QWidget* control, TXPMenu* menu, ControlKind kind);
  void Feed(ControlEvent event);
  bool DoubleClickPresses() const;

  QWidget* control_;
  QPointer<TXPMenu> menu_;
  ControlKind kind_;
  ControlState state_;
  int paint_requests_ = 0;
};

}  // namespace lv::uikit
