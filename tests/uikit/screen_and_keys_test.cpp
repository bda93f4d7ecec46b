// Windows fitted to their screen (the offscreen screen is 800x600, a small
// desktop's size), and the keyboard twins of double clicks and right
// clicks on rows.
#include <QAbstractItemView>
#include <QComboBox>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <memory>
#include <QDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "lvadmin/uikit/keyboard_twins.h"
#include "lvadmin/uikit/screen_fit.h"
#include "tests/uikit/flat_look_fixture.h"

namespace lv::uikit {
namespace {

// --- the rule ---

struct FitCase {
  const char* what;
  QRect frame;
  QSize minimum;
  QRect expected;
};

TEST(FitFrameInto, CutsToTheAreaThenMovesInside) {
  const QRect available(0, 0, 800, 570);  // a panel of 30 pixels below
  const QMargins margins(4, 30, 4, 4);
  const FitCase cases[] = {
      {"fits where it is", QRect(10, 10, 300, 200), QSize(), QRect(10, 10, 300, 200)},
      {"too large: cut, at the area's corner", QRect(0, 0, 908, 654), QSize(), QRect(0, 0, 800, 570)},
      {"off the right and bottom: moved in", QRect(700, 500, 300, 200), QSize(), QRect(500, 370, 300, 200)},
      {"off the left and top: moved in", QRect(-50, -20, 300, 200), QSize(), QRect(0, 0, 300, 200)},
      {"never below its minimum", QRect(0, 0, 900, 900), QSize(840, 500), QRect(0, 0, 848, 570)},
  };
  for (const FitCase& c : cases) {
    EXPECT_EQ(FitFrameInto(c.frame, margins, c.minimum, available), c.expected) << c.what;
  }
}

class ScreenFitTest : public test::FlatLookTest {
 protected:
  static void SetUpTestSuite() {
    test::FlatLookTest::SetUpTestSuite();
    InstallScreenFit(*qApp);
    InstallContextMenuKeys(*qApp);
  }
  static QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

// Fault: the main window opened at 900x620 with its close box off a
// 800x600 screen.
TEST_F(ScreenFitTest, AWindowLargerThanTheScreenOpensInsideIt) {
  QMainWindow window;
  window.setCentralWidget(new QWidget);
  window.resize(900, 620);
  window.move(40, 30);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTest::qWait(20);  // the second fit, once framed
  EXPECT_TRUE(Available().contains(window.frameGeometry()))
      << window.frameGeometry().width() << "x" << window.frameGeometry().height() << " at "
      << window.frameGeometry().x() << "," << window.frameGeometry().y();
}

// A dialog nobody sized opens as large as its content asks, up to the screen.
TEST_F(ScreenFitTest, AnUnsizedDialogGetsWhatItsContentAsks) {
  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* content = new QWidget;
  content->setMinimumSize(50, 50);
  layout->addWidget(content);
  struct Wide : QWidget {
    QSize sizeHint() const override { return QSize(700, 520); }
  };
  layout->addWidget(new Wide);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QTest::qWait(20);
  EXPECT_GE(dialog.width(), 700);
  EXPECT_GE(dialog.height(), 520);
  EXPECT_TRUE(Available().contains(dialog.frameGeometry()));
}

// Fault: the COM number list (256 items) opened as tall as the screen.
TEST_F(ScreenFitTest, ALongComboListScrollsInsteadOfFillingTheScreen) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* com = new QComboBox;
  for (int n = 1; n <= 256; ++n) com->addItem(QString("COM%1").arg(n));
  auto* parity = new QComboBox;
  parity->addItems({"None", "Odd", "Even", "Mark", "Space"});
  layout->addWidget(com);
  layout->addWidget(parity);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QStyleOptionComboBox option;
  option.initFrom(com);
  EXPECT_EQ(com->style()->styleHint(QStyle::SH_ComboBox_Popup, &option, com), 0);
  com->setCurrentIndex(200);
  com->showPopup();
  QWidget* popup = com->view()->window();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
  EXPECT_LT(popup->height(), Available().height() / 2);
  com->hidePopup();
  // A short list keeps the standard look's popup.
  QStyleOptionComboBox short_option;
  short_option.initFrom(parity);
  std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
  EXPECT_EQ(parity->style()->styleHint(QStyle::SH_ComboBox_Popup, &short_option, parity),
            fusion->styleHint(QStyle::SH_ComboBox_Popup, &short_option, parity));
}

// --- the keyboard ---

class RowKeysTest : public ScreenFitTest {
 protected:
  void SetUp() override {
    view_ = new QTreeWidget(&window_);
    view_->setColumnCount(2);
    for (int i = 0; i < 3; ++i) new QTreeWidgetItem(view_, {QString::number(i + 1), "LV-7210S"});
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    window_.setCentralWidget(view_);
    window_.resize(400, 300);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    view_->setFocus();
    view_->setCurrentItem(view_->topLevelItem(1));
  }
  QMainWindow window_;
  QTreeWidget* view_ = nullptr;
};

// Fault: Enter on a device row did nothing; a double click configures.
TEST_F(RowKeysTest, EnterOnTheCurrentRowDoesWhatADoubleClickDoes) {
  QSignalSpy twice(view_, &QTreeWidget::itemDoubleClicked);
  QTest::keyClick(view_, Qt::Key_Return);
  EXPECT_EQ(twice.count(), 0);  // not asked for by this view
  EnterActsAsDoubleClick(*view_);
  QTest::keyClick(view_, Qt::Key_Return);
  QTest::keyClick(view_, Qt::Key_Enter, Qt::KeypadModifier);
  ASSERT_EQ(twice.count(), 2);
  EXPECT_EQ(twice.at(0).at(0).value<QTreeWidgetItem*>(), view_->topLevelItem(1));
  // With a modifier, or without a current row, Enter is not a double click.
  QTest::keyClick(view_, Qt::Key_Return, Qt::ControlModifier);
  view_->setCurrentItem(nullptr);
  QTest::keyClick(view_, Qt::Key_Return);
  EXPECT_EQ(twice.count(), 2);
}

// An Enter taken for the row goes no further: the dialog's default button
// stays unpressed.
TEST_F(RowKeysTest, EnterOnARowInADialogDoesNotPressItsDefaultButton) {
  QDialog dialog;
  auto* list = new QTreeWidget(&dialog);
  new QTreeWidgetItem(list, {"1"});
  (new QVBoxLayout(&dialog))->addWidget(list);
  EnterActsAsDoubleClick(*list);
  QSignalSpy twice(list, &QTreeWidget::itemDoubleClicked);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  list->setFocus();
  list->setCurrentItem(list->topLevelItem(0));
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(twice.count(), 1);
  EXPECT_TRUE(dialog.isVisible());
}

// Fault: Shift+F10 and the Menu key opened no popup menu.
TEST_F(RowKeysTest, ShiftF10AndTheMenuKeyAskForTheCurrentRowsPopupMenu) {
  QSignalSpy asked(view_, &QWidget::customContextMenuRequested);
  QTest::keyClick(view_, Qt::Key_F10, Qt::ShiftModifier);
  QTest::keyClick(view_, Qt::Key_Menu);
  ASSERT_EQ(asked.count(), 2);
  // At the current row (in the view's viewport, as a right click there).
  const QPoint at = asked.at(0).at(0).toPoint();
  EXPECT_EQ(view_->itemAt(at), view_->topLevelItem(1));
  // F10 alone is the menu bar's key, not this one.
  QTest::keyClick(view_, Qt::Key_F10);
  EXPECT_EQ(asked.count(), 2);
}

}  // namespace
}  // namespace lv::uikit
