// What the flat style draws, checked at robust pixels (straight edges, fill
// interiors, away from text and curves) on the offscreen platform with the
// pinned palette.
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QEnterEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextEdit>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <set>

#include "lvadmin/uikit/library_class.h"
#include "lvadmin/uikit/xp_tool_bar_painter.h"
#include "tests/uikit/flat_look_fixture.h"

namespace lv::uikit {
namespace {

using test::kFace;
using test::kHighlight;
using test::PixelAt;

// Checks what the flat look paints by sampling single pixels. Each test builds real widgets in the
// fixture's form, a menu, a main window or a bare image, switches a TXPMenu on through Activate,
// and then grabs the widget or renders it through its style. Hover comes from enter and leave
// events sent straight to the widget. Menu, menu-bar and tool-button states come from calling
// drawControl or drawComplexControl with a hand-built option. Expected colours are either the
// constants here or NewColor and GetShadeColor applied to a base colour. The last tests check that
// switching the look off, or destroying a styled form, leaves Fusion painting and
// TControlSubClass::Count() at zero.
constexpr Rgb kNormalBorder{152, 150, 140};
constexpr Rgb kLitBorder{157, 167, 195};
constexpr Rgb kIconStrip{219, 216, 209};
constexpr Rgb kMenuFill{249, 248, 247};
constexpr Rgb kSelectionFill{177, 185, 207};
constexpr Rgb kCheckedSelected{132, 146, 180};

class PixelTest : public test::FlatLookTest {
 protected:
  // The layout owns every widget added through Add. The fixed form size keeps widget geometry the
  // same from run to run, so the sampled coordinates keep landing on edges and fills.
  void SetUp() override {
    layout_ = new QVBoxLayout(&form_);
    form_.resize(360, 480);
  }
  template <typename W>
  W* Add(W* w) {
    layout_->addWidget(w);
    return w;
  }
  // The look is a child of form_ and dies with it. It is switched on before the form is shown, and
  // the test waits for exposure so grabs hold painted pixels. The exposure EXPECT only records a
  // failure; it does not stop the test.
  TXPMenu* Activate() {
    look_ = new TXPMenu(&form_);
    look_->SetActive(true);
    form_.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form_));
    // Showing gives the first control the focus, which lights it; the tests
    // start from the normal state.
    if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
    return look_;
  }
  // Converting to RGB32 gives every grab one pixel format, so a grab and a FusionGrab of the same
  // widget can be compared with operator== and PixelAt reads plain RGB.
  static QImage Grab(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  static void Enter(QWidget* w) {
    // The event goes straight to the widget, so the hover state changes without moving the real
    // cursor.
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(w, &e);
  }
  static void Leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
  }
  // The grab of w painted by a plain Fusion style.
  static QImage FusionGrab(QWidget* w) {
    // The widget only borrows the Fusion style, and setStyle(nullptr) gives the widget back the
    // application style before the unique_ptr deletes Fusion at return, so the widget never keeps
    // a pointer to a deleted style.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    w->setStyle(fusion.get());
    const QImage image = Grab(w);
    w->setStyle(nullptr);
    return image;
  }

  QWidget form_;
  QVBoxLayout* layout_ = nullptr;
  TXPMenu* look_ = nullptr;
};

TEST_F(PixelTest, EditBorderNormalHotAndFocused) {
  auto* edit = Add(new QLineEdit);
  Activate();
  // Sampling at half height stays clear of the corners. Columns 0 and width-1 are the border and
  // column 1 is the white interior.
  const int mid = edit->height() / 2;
  EXPECT_EQ(PixelAt(Grab(edit), 0, mid), kNormalBorder);
  EXPECT_EQ(PixelAt(Grab(edit), edit->width() - 1, mid), kNormalBorder);
  EXPECT_EQ(PixelAt(Grab(edit), 1, mid), kWhite);
  Enter(edit);
  EXPECT_EQ(PixelAt(Grab(edit), 0, mid), kLitBorder);
  Leave(edit);
  EXPECT_EQ(PixelAt(Grab(edit), 0, mid), kNormalBorder);
  // Qt only gives real keyboard focus inside the active window, so the form is made active before
  // setFocus, and the ASSERT stops the test if focus still did not arrive.
  QApplication::setActiveWindow(&form_);
  edit->setFocus();
  ASSERT_TRUE(edit->hasFocus());
  Leave(edit);  // focused, not hot
  // The border stays lit after Leave, so focus alone lights it.
  EXPECT_EQ(PixelAt(Grab(edit), 0, mid), kLitBorder);
}

TEST_F(PixelTest, ListBoxAndMemoBorders) {
  auto* list = Add(new QListWidget);
  auto* memo = Add(new QPlainTextEdit);
  Activate();
  EXPECT_EQ(PixelAt(Grab(list), 0, list->height() / 2), kNormalBorder);
  EXPECT_EQ(PixelAt(Grab(memo), memo->width() - 1, memo->height() / 2), kNormalBorder);
  Enter(list);
  EXPECT_EQ(PixelAt(Grab(list), 0, list->height() / 2), kLitBorder);
}

TEST_F(PixelTest, ButtonFaceHotAndNot) {
  auto* button = Add(new QPushButton("OK"));
  Activate();
  const int mid = button->height() / 2;
  // Column 3 lies inside the border on the face. The face is the icon-strip colour until hovered
  // and a lighter colour under the mouse.
  EXPECT_EQ(PixelAt(Grab(button), 3, mid), kIconStrip);
  Enter(button);
  EXPECT_EQ(PixelAt(Grab(button), 3, mid), (Rgb{229, 227, 222}));
  // The 3-D hint runs along the bottom edge when not pressed.
  EXPECT_EQ(PixelAt(Grab(button), button->width() / 2, button->height() - 1), GetShadeColor(kLitBorder, 50));
}

TEST_F(PixelTest, ADisabledComboShowsAWhiteArrow) {
  auto* combo = Add(new QComboBox);
  combo->addItem("COM1");
  Activate();
  const int w = combo->width();
  // The arrow area is taken as 21 pixels tall and centred, clamped at the top, and the sampled row
  // is 10 below its top. For example, a 25-pixel combo gives (25-21)/2 = 2 and row 12, while a
  // 19-pixel combo clamps to 0 and row 10.
  const int row = std::max(0, (combo->height() - 21) / 2) + 10;
  // The column w-8 (w-10+2) is sampled at two rows so that one stray pixel cannot pass for the
  // arrow.
  EXPECT_EQ(PixelAt(Grab(combo), w - 10 + 2, row), kBlack);
  EXPECT_EQ(PixelAt(Grab(combo), w - 10 + 2, row + 2), kBlack);
  // Column w-3 on row 2 is above the arrow, so it shows the plain button-strip fill.
  EXPECT_EQ(PixelAt(Grab(combo), w - 3, 2), kFace);  // the button strip
  combo->setEnabled(false);
  EXPECT_EQ(PixelAt(Grab(combo), w - 10 + 2, row), kWhite);
  EXPECT_EQ(PixelAt(Grab(combo), w - 10 + 4, row), kWhite);
  // Enabling the combo again brings the black arrow back, so the white arrow follows the enabled
  // state rather than sticking.
  combo->setEnabled(true);
  EXPECT_EQ(PixelAt(Grab(combo), w - 10 + 2, row), kBlack);
}

TEST_F(PixelTest, CheckBoxFillsByState) {
  auto* check = Add(new QCheckBox("Check"));
  Activate();
  QStyleOptionButton option;
  option.initFrom(check);
  // The indicator rect comes from the style that is active at that moment, so it follows the flat
  // look's own layout.
  const QRect indicator = check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check);
  const int side = std::min(indicator.width(), indicator.height());
  // The indicator is squared to its shorter side and centred. The point is 6 right and 2 down
  // inside that square, on a fill pixel of the box.
  const QPoint inside(indicator.left() + (indicator.width() - side) / 2 + 6,
                      indicator.top() + (indicator.height() - side) / 2 + 2);
  EXPECT_EQ(PixelAt(Grab(check), inside.x(), inside.y()), kWhite);
  Enter(check);
  EXPECT_EQ(PixelAt(Grab(check), inside.x(), inside.y()), kSelectionFill);
  // A press inside the box changes its fill to the checked-selected colour while the button is
  // held.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(check, &press);
  EXPECT_EQ(PixelAt(Grab(check), inside.x(), inside.y()), kCheckedSelected);
  // The release at (300,300) lies outside the check box, so Qt ends the press without toggling the
  // box. The check state is then set directly to partial.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(300, 300), QPointF(300, 300), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(check, &release);
  check->setTristate(true);
  check->setCheckState(Qt::PartiallyChecked);
  EXPECT_EQ(PixelAt(Grab(check), inside.x(), inside.y()), kSilver);
}

// Renders one item of a menu as the menu would, selected or not.
QImage RenderMenuItem(QMenu& menu, QAction* action, bool selected) {
  // The option is built by hand, so a single item can be drawn selected or not without opening the
  // menu. The magenta background makes any pixel the style leaves unpainted stand out.
  QStyleOptionMenuItem option;
  option.initFrom(&menu);
  option.text = action->text();
  option.icon = action->icon();
  option.menuItemType = action->isSeparator() ? QStyleOptionMenuItem::Separator : QStyleOptionMenuItem::Normal;
  option.checkType = QStyleOptionMenuItem::NotCheckable;
  // The rect keeps only the action's size, so the item's coordinates start at 0,0 in the returned
  // image.
  option.rect = QRect(QPoint(0, 0), menu.actionGeometry(action).size());
  option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
  QImage image(option.rect.size(), QImage::Format_RGB32);
  image.fill(Qt::magenta);
  QPainter painter(&image);
  menu.style()->drawControl(QStyle::CE_MenuItem, &option, &painter, &menu);
  return image;
}

TEST_F(PixelTest, MenuItemsIconStripSelectionAndSeparator) {
  QMenu menu(&form_);
  QAction* open = menu.addAction("&Open");
  QAction* separator = menu.addSeparator();
  menu.addAction("E&xit");
  Activate();
  menu.adjustSize();
  // The separator item is 4 rows tall. Rows 1 and 2 of it are sampled below.
  EXPECT_EQ(menu.actionGeometry(separator).height(), 4);

  const QImage plain = RenderMenuItem(menu, open, false);
  const int mid = plain.height() / 2;
  // Column 5 lies in the icon strip and width-3 in the text area. Unselected, these show two
  // different fills.
  EXPECT_EQ(PixelAt(plain, 5, mid), kIconStrip);
  EXPECT_EQ(PixelAt(plain, plain.width() - 3, mid), kMenuFill);
  const QImage selected = RenderMenuItem(menu, open, true);
  // When selected, the fill covers both the strip and the text area.
  EXPECT_EQ(PixelAt(selected, selected.width() - 3, mid), kSelectionFill);
  EXPECT_EQ(PixelAt(selected, 5, mid), kSelectionFill);
  EXPECT_EQ(PixelAt(selected, selected.width() - 3, 1), kHighlight);  // the frame, one row in
  EXPECT_EQ(PixelAt(selected, selected.width() - 3, 0), kMenuFill);
  const QImage line = RenderMenuItem(menu, separator, false);
  // Column 34 is ten pixels past the 24-pixel strip. The line sits on row 2, row 1 above it is
  // still menu fill, and the strip keeps its own colour behind the separator.
  EXPECT_EQ(PixelAt(line, 24 + 10, 2), (Rgb{160, 160, 160}));
  EXPECT_EQ(PixelAt(line, 24 + 10, 1), kMenuFill);
  EXPECT_EQ(PixelAt(line, 5, 2), kIconStrip);

  // The whole menu: the strip runs from top to bottom inside the frame.
  const QImage whole = Grab(&menu);
  // Row height-2 is the last row inside the one-pixel frame, so the strip reaches the menu's
  // bottom.
  EXPECT_EQ(PixelAt(whole, 5, whole.height() - 2), kIconStrip);
}

TEST_F(PixelTest, AGradientMenuLightensTheStripColumnByColumn) {
  QMenu menu(&form_);
  QAction* open = menu.addAction("&Open");
  Activate()->SetGradient(true);
  menu.adjustSize();
  const QImage item = RenderMenuItem(menu, open, false);
  // The top row: above the caption.
  EXPECT_EQ(PixelAt(item, 0, 0), NewColor(kIconStrip, 1));
  // The lightening amount grows with the column: 1 at column 0, 85 at column 28 and 96 at column
  // 60, all sampled on row 0 where no caption text falls.
  EXPECT_EQ(PixelAt(item, 28, 0), NewColor(kIconStrip, 85));
  EXPECT_EQ(PixelAt(item, 60, 0), NewColor(kIconStrip, 96));
}

// A menu image is dimmed when not selected on a high-colour display, lifted
// when selected, and left as it is below 16 bits per pixel.
TEST_F(PixelTest, MenuImagesDimLiftOrStayByDepthAndSelection) {
  // A square with a transparent rim: what differs from the bottom-left
  // pixel casts the shadow.
  QPixmap square(16, 16);
  // The fill is 14 by 14 at (1,1), so a one-pixel transparent rim surrounds a solid square.
  square.fill(Qt::transparent);
  {
    QPainter painter(&square);
    painter.fillRect(1, 1, 14, 14, QColor(10, 36, 106));
  }
  const auto render = [&](int depth, bool selected) {
    // The probe replaces the environment the look reads, so each render can set its own colour
    // depth. It is installed before the look is created and switched on.
    TXPMenu::SetEnvironmentProbe([depth] {
      XPEnvironment env;
      env.system = {kFace, kHighlight, test::kShadow, kWhite, {100, 100, 100}, kBlack};
      env.bits_per_pixel = depth;
      return env;
    });
    QWidget form;
    QMenu menu(&form);
    QAction* open = menu.addAction(QIcon(square), "&Open");
    (new TXPMenu(&form))->SetActive(true);
    menu.adjustSize();
    return RenderMenuItem(menu, open, selected);
  };
  const QImage high = render(32, false);
  const int mid = high.height() / 2;
  // At 32 bits the unselected square is drawn lighter, as NewColor(kHighlight, 30). At 15 bits,
  // below 16, it keeps the square's own colour, kHighlight.
  EXPECT_EQ(PixelAt(high, 12, mid), NewColor(kHighlight, 30));
  EXPECT_EQ(PixelAt(render(15, false), 12, mid), kHighlight);
  // Lifted: the image one pixel up and left, its shadow two pixels below
  // and right of it.
  const QImage lifted = render(32, true);
  // A 16-pixel image centred in the 24-pixel strip starts at (24-16)/2 = 4. Lifted one pixel up
  // and left, square pixel (1,1) lands on (left, top), which is fill rather than rim.
  const int left = (24 - 16) / 2;
  const int top = (lifted.height() - 16) / 2;
  EXPECT_EQ(PixelAt(lifted, left, top), kHighlight);
  // After the lift, (left+15, top+15) is square pixel (16,16), which lies beyond the image. It is
  // the shadow's pixel (14,14), so it shows the selection fill shaded by 50.
  EXPECT_EQ(PixelAt(lifted, left + 15, top + 15), GetShadeColor(kSelectionFill, 50));
}

TEST_F(PixelTest, AFlatMenuGetsItsBorderInsideTheMenuFrame) {
  QMenu menu(&form_);
  menu.addAction("&Open");
  menu.addAction("E&xit");
  Activate()->SetFlatMenu(true);
  menu.adjustSize();
  const QImage image = Grab(&menu);
  EXPECT_EQ(PixelAt(image, 0, image.height() / 2), (Rgb{122, 120, 110}));                 // frame shadow
  EXPECT_EQ(PixelAt(image, 1, image.height() / 2), kIconStrip);                           // the strip's band
  EXPECT_EQ(PixelAt(image, image.width() - 1, image.height() / 2), (Rgb{136, 134, 124}));  // frame shadow 2
  // The first item starts at x 3, so the frame and the inner border take room from the item area.
  EXPECT_EQ(menu.actionGeometry(menu.actions().first()).left(), 3);
}

TEST_F(PixelTest, MenuBarItemsAreTopLevelItems) {
  QMainWindow window;
  QMenu* file = window.menuBar()->addMenu("&File");
  file->addAction("E&xit");
  // The look is created on the main window itself, not on the fixture form, because this test uses
  // its own window.
  auto* look = new TXPMenu(&window);
  look->SetActive(true);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QMenuBar* bar = window.menuBar();
  const QRect item = bar->actionGeometry(file->menuAction());
  // Menu-bar items are measured with the strip's width included, so even "File" is wider than 24.
  ASSERT_GT(item.width(), 24);  // measured with the strip's width

  // The item is drawn in its place in the bar (the style finds it there)
  // and cut out.
  QImage image;
  const auto render = [&](QStyle::State state) {
    QStyleOptionMenuItem option;
    option.initFrom(bar);
    option.text = file->title();
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.rect = item;
    option.state = QStyle::State_Enabled | state;
    QImage full(bar->size(), QImage::Format_RGB32);
    full.fill(Qt::magenta);
    QPainter painter(&full);
    bar->style()->drawControl(QStyle::CE_MenuBarItem, &option, &painter, bar);
    // The painter is ended before the copy, so every drawing step is on the image when the item is
    // cut out.
    painter.end();
    image = full.copy(item);
  };
  render(QStyle::State_None);
  EXPECT_EQ(PixelAt(image, 2, item.height() / 2), kFace);
  render(QStyle::State_Selected);  // under the mouse
  EXPECT_EQ(PixelAt(image, 0, item.height() / 2), kHighlight);
  EXPECT_EQ(PixelAt(image, 2, item.height() / 2), kSelectionFill);
  EXPECT_EQ(PixelAt(image, item.width() - 7, item.height() / 2), kFace);  // the frame is 7 pixels narrower
  render(QStyle::State_Selected | QStyle::State_Sunken);  // open
  EXPECT_EQ(PixelAt(image, 0, item.height() / 2), kHighlight);
  EXPECT_EQ(PixelAt(image, item.width() - 5, item.height() / 2), kHighlight);  // the frame's right side
  // The bottom-right corner of the open item is the face shaded by 100.
  EXPECT_EQ(PixelAt(image, item.width() - 4, item.height() - 1), GetShadeColor(kFace, 100));
  EXPECT_EQ(PixelAt(image, 0, item.height() - 1), kHighlight);  // open at the bottom: no line there
  // Column 3 of the bottom row is face: the open item draws no line there, and its side frame only
  // covers column 0.
  EXPECT_EQ(PixelAt(image, 3, item.height() - 1), kFace);
}

TEST_F(PixelTest, ToolBarButtonsByState) {
  QMainWindow window;
  QToolBar* tools = window.addToolBar("tools");
  tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
  tools->addAction("Search");
  auto* look = new TXPMenu(&window);
  look->SetActive(true);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // value(1) is only a first guess: it returns the second tool button, or null if there is none.
  // The loop then picks the button whose text is Search.
  auto* button = tools->findChildren<QToolButton*>().value(1);
  for (QToolButton* b : tools->findChildren<QToolButton*>()) {
    if (b->text() == "Search") button = b;
  }
  ASSERT_NE(button, nullptr);
  QStyleOptionToolButton option;
  option.initFrom(button);
  option.text = button->text();
  option.toolButtonStyle = Qt::ToolButtonTextOnly;
  option.subControls = QStyle::SC_ToolButton;
  // A fixed 60 by 24 rect makes the coordinates independent of the real button size, so row 12 is
  // mid-height.
  option.rect = QRect(0, 0, 60, 24);
  QImage image(60, 24, QImage::Format_RGB32);
  const auto render = [&](QStyle::State state) {
    option.state = QStyle::State_Enabled | QStyle::State_AutoRaise | state;
    image.fill(Qt::magenta);
    QPainter painter(&image);
    button->style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, button);
  };
  render(QStyle::State_None);
  EXPECT_EQ(PixelAt(image, 2, 12), kIconStrip);  // NewColor(bar colour, 16)
  // Lit: under the mouse, with the pointer on it.
  QCursor::setPos(button->mapToGlobal(button->rect().center()));
  render(QStyle::State_MouseOver);
  EXPECT_EQ(PixelAt(image, 2, 12), kSelectionFill);
  EXPECT_EQ(PixelAt(image, 0, 12), kHighlight);
  EXPECT_EQ(PixelAt(image, 5, 0), kIconStrip);  // the fill starts one row down
  EXPECT_EQ(PixelAt(image, 5, 1), kHighlight);
  // Hovered and on together gives the checked-selected fill in place of the plain selection fill.
  render(QStyle::State_MouseOver | QStyle::State_On);
  EXPECT_EQ(PixelAt(image, 2, 12), kCheckedSelected);
}

TEST_F(PixelTest, ControlBarPaintFillsTheBandAndDrawsTheGrip) {
  QImage image(20, 40, QImage::Format_RGB32);
  image.fill(Qt::magenta);
  {
    QPainter painter(&image);
    // The band is painted straight into a 20 by 40 image. Its fill is NewColor(face, 6). The grip
    // shows as a dark run on row 6 at columns 3 to 5, a band-coloured row 7, and a darker shade on
    // row 8.
    ControlBarPaint(&painter, {0, 0, 20, 40}, test::kFace, true, Tone::kLight);
  }
  EXPECT_EQ(PixelAt(image, 10, 10), NewColor(test::kFace, 6));
  EXPECT_EQ(PixelAt(image, 3, 6), GetShadeColor(test::kFace, 30));
  EXPECT_EQ(PixelAt(image, 5, 6), GetShadeColor(test::kFace, 30));
  EXPECT_EQ(PixelAt(image, 6, 6), NewColor(test::kFace, 6));  // the line ends before left + 6
  EXPECT_EQ(PixelAt(image, 3, 7), NewColor(test::kFace, 6));
  EXPECT_EQ(PixelAt(image, 3, 8), GetShadeColor(test::kFace, 37));
}

TEST_F(PixelTest, GroupBoxFrameAtHalfTheCaptionHeight) {
  auto* group = Add(new QGroupBox("Serial"));
  auto* inner = new QVBoxLayout(group);
  inner->addWidget(new QRadioButton("RS-232"));
  Activate();
  // The frame's top line sits at half the caption's font height. For example, a 16-pixel font puts
  // it on row 8.
  const int top = group->fontMetrics().height() / 2;
  const QImage image = Grab(group);
  // The frame's top and left edges are lightened by 60 and its right and bottom edges shaded by
  // 60.
  EXPECT_EQ(PixelAt(image, group->width() - 5, top), NewColor(test::kFace, 60));
  EXPECT_EQ(PixelAt(image, group->width() - 1, group->height() / 2), GetShadeColor(test::kFace, 60));
  EXPECT_EQ(PixelAt(image, 0, group->height() / 2), NewColor(test::kFace, 60));
  EXPECT_EQ(PixelAt(image, group->width() / 2, group->height() - 1), GetShadeColor(test::kFace, 60));
}

TEST_F(PixelTest, PanelBevelsAndRichEditBorder) {
  auto* panel = Add(new QFrame);
  // The library-class property marks the frame as TPanel, so the look treats it as a panel rather
  // than a plain QFrame.
  panel->setProperty(kLibraryClassProperty, "TPanel");
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Raised);
  panel->setLineWidth(2);
  panel->setMinimumHeight(30);
  auto* rich = Add(new QTextEdit);
  Activate();
  const QImage image = Grab(panel);
  const int mid = panel->height() / 2;
  // A line width of 2 gives two light columns, 0 and 1, on the raised left side. The right column
  // is shaded.
  EXPECT_EQ(PixelAt(image, 0, mid), NewColor(kFace, 60));
  EXPECT_EQ(PixelAt(image, 1, mid), NewColor(kFace, 60));
  EXPECT_EQ(PixelAt(image, panel->width() - 1, mid), GetShadeColor(kFace, 60));
  EXPECT_EQ(PixelAt(image, panel->width() / 2, 1), NewColor(kFace, 60));
  // The rich edit gets the same normal border as the plain edits.
  EXPECT_EQ(PixelAt(Grab(rich), 0, rich->height() / 2), kNormalBorder);
}

TEST_F(PixelTest, AfterActiveOffEveryWidgetPaintsAsFusion) {
  auto* edit = Add(new QLineEdit("text"));
  auto* button = Add(new QPushButton("OK"));
  auto* check = Add(new QCheckBox("Check"));
  auto* combo = Add(new QComboBox);
  combo->addItem("COM1");
  auto* list = Add(new QListWidget);
  auto* group = Add(new QGroupBox("Group"));
  Activate();
  const std::vector<QWidget*> widgets = {edit, button, check, combo, list, group};
  for (QWidget* w : widgets) {
    // While the look is active, each of the six widgets has to look different from its Fusion
    // grab.
    EXPECT_NE(Grab(w), FusionGrab(w)) << w->metaObject()->className() << " is not painted flat";
  }
  look_->SetActive(false);
  // Switching the look off has to detach every tracker. After that, each widget has to match
  // Fusion pixel for pixel.
  EXPECT_EQ(TControlSubClass::Count(), 0);
  for (QWidget* w : widgets) {
    EXPECT_EQ(Grab(w), FusionGrab(w)) << w->metaObject()->className();
  }
}

// Fault: every speed button was taken and only the flat ones painted.
TEST_F(PixelTest, ASpeedButtonThatIsNotFlatStaysVisible) {
  auto* raised = Add(new QToolButton);
  raised->setText(">>");
  raised->setProperty(kLibraryClassProperty, "TSpeedButton");
  raised->setAutoRaise(false);
  auto* flat = Add(new QToolButton);
  flat->setText(">");
  flat->setProperty(kLibraryClassProperty, "TSpeedButton");
  flat->setAutoRaise(true);
  flat->setCheckable(true);
  Activate();
  // The raised speed button gets no tracker, so it paints exactly as Fusion.
  EXPECT_EQ(TControlSubClass::Of(raised), nullptr);
  const QImage image = Grab(raised);
  EXPECT_EQ(image, FusionGrab(raised));
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
  }
  // More than three distinct colours show that the raised button actually draws something.
  EXPECT_GT(colours.size(), 3u);

  ASSERT_NE(TControlSubClass::Of(flat), nullptr);
  EXPECT_EQ(PixelAt(Grab(flat), 3, flat->height() / 2), kIconStrip);
  flat->setChecked(true);  // down: NewColor(face, 5)
  // Checking the flat button changes its face from the icon-strip colour to NewColor(kIconStrip,
  // 5).
  EXPECT_EQ(PixelAt(Grab(flat), 3, flat->height() / 2), NewColor(kIconStrip, 5));
}

TEST_F(PixelTest, AStyledDialogDestroyedLeavesNothingBehind) {
  QWidget main_form;
  auto* look = CreateMainWindowLook(&main_form);
  Turn();
  // The count of styled forms is taken before the dialog exists, so it can be compared once the
  // dialog is gone.
  const qsizetype forms_before = look->StyledForms().size();
  {
    QMainWindow dialog;
    QMenu* file = dialog.menuBar()->addMenu("&File");
    file->addAction("E&xit");
    dialog.addToolBar("tools")->addAction("Go");
    auto* central = new QWidget;
    dialog.setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);
    for (QWidget* w : std::initializer_list<QWidget*>{new QLineEdit, new QPlainTextEdit, new QListWidget,
                                                      new QComboBox, new QCheckBox("c"), new QRadioButton("r"),
                                                      new QPushButton("b"), new QGroupBox("g")}) {
      layout->addWidget(w);
    }
    // After this Turn the dialog is among the styled forms, and the tracker count matches the
    // eight controls in the list.
    Turn();
    EXPECT_TRUE(look->StyledForms().contains(&dialog));
    EXPECT_EQ(TControlSubClass::Count(), 8);
    dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  }
  // Leaving the block destroys the dialog. Its trackers and its styled-form entry have to go with
  // it, with no explicit switching off.
  EXPECT_EQ(TControlSubClass::Count(), 0);
  EXPECT_EQ(look->StyledForms().size(), forms_before);
}

}  // namespace
}  // namespace lv::uikit
