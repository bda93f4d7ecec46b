// TControlSubClass driven by sent events: the state it keeps, the repaints
// it asks for, and its life.
#include <QCheckBox>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "tests/uikit/flat_look_fixture.h"

namespace lv::uikit {
namespace {

// Drives TControlSubClass with synthetic Qt events sent straight to widgets, then reads back its
// flags and its PaintRequests counter; no window is shown. Style attaches a tracker by switching
// on the fixture's TXPMenu and calling InitItem for one widget. The tests check hot, pressed and
// space_down after enter and leave, focus, mouse and Space-key events. They also check that
// auto-repeat keys and disabled controls add no paint requests. The last test covers a tracker
// attached to a look that never styled the form, which removes itself at the control's next event.
class TrackerTest : public test::FlatLookTest {
 protected:
  void SetUp() override {
    layout_ = new QVBoxLayout(&form_);
    look_ = new TXPMenu(&form_);
  }
  template <typename W>
  W* Add(W* w) {
    layout_->addWidget(w);
    return w;
  }
  TControlSubClass& Style(QWidget* w) {
    look_->SetActive(true);
    look_->InitItem(w, true, false);
    TControlSubClass* t = TControlSubClass::Of(w);
    EXPECT_NE(t, nullptr);
    return *t;
  }
  static void Send(QWidget* w, QEvent* e) { QCoreApplication::sendEvent(w, e); }
  static void Enter(QWidget* w) {
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    Send(w, &e);
  }
  static void Leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    Send(w, &e);
  }
  static void Focus(QWidget* w, bool in) {
    QFocusEvent e(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::OtherFocusReason);
    Send(w, &e);
  }
  static void Mouse(QWidget* w, QEvent::Type type) {
    QMouseEvent e(type, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    Send(w, &e);
  }
  static void Space(QWidget* w, QEvent::Type type, bool repeat) {
    // The last argument marks the event as auto-repeat, as the platform sends while a key is held.
    QKeyEvent e(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), repeat);
    Send(w, &e);
  }

  QWidget form_;
  QVBoxLayout* layout_ = nullptr;
  TXPMenu* look_ = nullptr;
};

TEST_F(TrackerTest, FocusOutUnderTheMouseClearsHot) {
  auto* edit = Add(new QLineEdit);
  TControlSubClass& t = Style(edit);
  Enter(edit);
  EXPECT_TRUE(t.Flags().hot);
  Focus(edit, true);
  Focus(edit, false);  // the mouse is still over it
  EXPECT_FALSE(t.Flags().hot);
  Leave(edit);
  Enter(edit);  // only a new enter (or the focus) lights it again
  EXPECT_TRUE(t.Flags().hot);
}

TEST_F(TrackerTest, EnterWhileDisabledChangesNothing) {
  auto* edit = Add(new QLineEdit);
  TControlSubClass& t = Style(edit);
  edit->setEnabled(false);
  // The count is taken after disabling, so only requests caused by the enter event would show up.
  const int paints = t.PaintRequests();
  Enter(edit);
  EXPECT_FALSE(t.Flags().hot);
  EXPECT_EQ(t.PaintRequests(), paints);
  edit->setEnabled(true);
  Enter(edit);
  EXPECT_TRUE(t.Flags().hot);
  edit->setEnabled(false);  // disabling clears hot
  EXPECT_FALSE(t.Flags().hot);
}

TEST_F(TrackerTest, SpaceAutoRepeatPaintsOnce) {
  auto* button = Add(new QPushButton("OK"));
  TControlSubClass& t = Style(button);
  const int before = t.PaintRequests();
  Space(button, QEvent::KeyPress, false);
  for (int i = 0; i < 5; ++i) {
    Space(button, QEvent::KeyRelease, true);  // the platform's repeat pairs
    Space(button, QEvent::KeyPress, true);
  }
  EXPECT_TRUE(t.Flags().space_down);
  const int while_held = t.PaintRequests() - before;
  Space(button, QEvent::KeyRelease, false);
  EXPECT_FALSE(t.Flags().space_down);
  // One repaint for the key going down, the button's own pushed-state
  // repaints aside; none for the repeats.
  const int pushed_state_paints = 1;  // the button reports pressed once
  // While held, the count is expected to be exactly 2: one for the key going down and one for the
  // button's pressed state.
  EXPECT_EQ(while_held, 1 + pushed_state_paints);
}

TEST_F(TrackerTest, ADoubleClickCountsAsAPressForButtonsAndCheckBoxesOnly) {
  auto* button = Add(new QPushButton("OK"));
  auto* check = Add(new QCheckBox("Check"));
  auto* edit = Add(new QLineEdit);
  TControlSubClass& tb = Style(button);
  TControlSubClass& tc = Style(check);
  TControlSubClass& te = Style(edit);
  for (QWidget* w : {static_cast<QWidget*>(button), static_cast<QWidget*>(check), static_cast<QWidget*>(edit)}) {
    Mouse(w, QEvent::MouseButtonPress);
    Mouse(w, QEvent::MouseButtonRelease);
    // Each widget gets press, release and then double-click. Only the double-click can leave
    // pressed set, because the release has just cleared it.
    Mouse(w, QEvent::MouseButtonDblClick);
  }
  EXPECT_TRUE(tb.Flags().pressed);
  EXPECT_TRUE(tc.Flags().pressed);
  EXPECT_FALSE(te.Flags().pressed);
  // A later release clears the pressed state that the double-click left set.
  Mouse(button, QEvent::MouseButtonRelease);
  EXPECT_FALSE(tb.Flags().pressed);
}

TEST_F(TrackerTest, SettingTheCheckStateClearsHot) {
  auto* check = Add(new QCheckBox("Check"));
  TControlSubClass& t = Style(check);
  Enter(check);
  ASSERT_TRUE(t.Flags().hot);
  check->setChecked(true);
  EXPECT_FALSE(t.Flags().hot);
}

TEST_F(TrackerTest, APaletteChangeRepaints) {
  auto* edit = Add(new QLineEdit);
  TControlSubClass& t = Style(edit);
  const int before = t.PaintRequests();
  QPalette p = edit->palette();
  p.setColor(QPalette::Base, Qt::yellow);
  // setPalette is the only change here, so any new paint request comes from the palette change.
  edit->setPalette(p);
  EXPECT_GT(t.PaintRequests(), before);
}

TEST_F(TrackerTest, AnInactiveComponentsTrackerLeavesAtTheControlsNextEvent) {
  auto* edit = Add(new QLineEdit);
  Style(edit);
  auto* other_form = new QWidget;
  auto* other = new TXPMenu(other_form);
  // Handed to a component that is switched off without unstyling (it never
  // styled this form), the tracker goes by itself.
  TControlSubClass::Attach(edit, other, ControlKind::kEdit);
  ASSERT_FALSE(TControlSubClass::Of(edit)->Styled());
  Enter(edit);
  // The tracker deletes itself through deferred deletion, so deferred deletes are flushed before
  // checking that it is gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(TControlSubClass::Of(edit), nullptr);
  // other_form has no parent, so it is deleted by hand, and the TXPMenu child goes with it.
  delete other_form;
}

}  // namespace
}  // namespace lv::uikit
