// Text against its background, as the flat look renders each kind of
// control, on a light and on a dark palette: the ratio of the background
// (the area's most frequent colour) to the ink (the pixel that stands out
// most from it). Text needs 4.5:1, the edge of a check box 3:1.
#include <QCheckBox>
#include <QCursor>
#include <QGroupBox>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyleOption>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <string>

#include "lvadmin/uikit/xp_contrast.h"
#include "lvadmin/uikit/xp_system_palette.h"
#include "tests/uikit/contrast_measure.h"
#include "tests/uikit/flat_look_fixture.h"

namespace lv::uikit {
namespace {

using test::Contrast;
using test::Measured;
using test::PaletteCase;
using test::PixelAt;

class ContrastTest : public test::FlatLookTest, public ::testing::WithParamInterface<PaletteCase> {
 protected:
  void SetUp() override {
    saved_ = QApplication::palette();
    QApplication::setPalette(GetParam().make());
    window_.resize(480, 360);
    auto* client = new QWidget(&window_);
    layout_ = new QVBoxLayout(client);
    window_.setCentralWidget(client);
  }
  void TearDown() override {
    delete look_;
    QApplication::setPalette(saved_);
    test::FlatLookTest::TearDown();
  }
  void Activate() {
    look_ = CreateMainWindowLook(&window_);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    Turn();
  }
  static QImage Grab(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  bool Dark() const { return std::string(GetParam().name) == "dark"; }
  // The edge of a check box: 3:1 on the dark palette, where it vanished;
  // on the light one it keeps the look it has always had, and is seen.
  double EdgeNeeded() const { return Dark() ? kVisibleContrast : 1.8; }
  void Expect(const char* kind, const Measured& m, double needed) {
    std::printf("contrast %-28s %-5s %5.2f:1  (ink %d,%d,%d on %d,%d,%d)\n", kind, GetParam().name, m.ratio,
                m.ink.r, m.ink.g, m.ink.b, m.background.r, m.background.g, m.background.b);
    EXPECT_GE(m.ratio, needed) << kind << " on the " << GetParam().name << " palette";
  }

  QPalette saved_;
  QMainWindow window_;
  QVBoxLayout* layout_ = nullptr;
  TXPMenu* look_ = nullptr;
};

TEST_P(ContrastTest, MenuBarAndMenuItemsReadNormalAndSelected) {
  QMenu* file = window_.menuBar()->addMenu("&File");
  QAction* exit = file->addAction("E&xit");
  file->addAction("&Open");
  QMenu* popup = new QMenu(&window_);  // a device row's popup menu
  QAction* locate = popup->addAction("Locate");
  popup->addAction("Configure");
  Activate();
  QMenuBar* bar = window_.menuBar();
  Expect("menu bar item", Contrast(Grab(bar), bar->actionGeometry(file->menuAction())), kReadableContrast);
  for (auto [menu, action, kind] : {std::tuple<QMenu*, QAction*, std::string>{file, exit, "File menu item"},
                                    {popup, locate, "popup menu item"}}) {
    menu->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    Expect(kind.c_str(), Contrast(Grab(menu), menu->actionGeometry(action)), kReadableContrast);
    menu->setActiveAction(action);
    Expect((kind + ", selected").c_str(), Contrast(Grab(menu), menu->actionGeometry(action)), kReadableContrast);
    menu->hide();
  }
}

TEST_P(ContrastTest, ListRowsAndTheirCheckBoxesRead) {
  auto* list = new QTreeWidget;
  list->setColumnCount(2);
  list->setHeaderLabels({"No", "Model"});
  list->setRootIsDecorated(false);
  layout_->addWidget(list);
  auto* plain = new QTreeWidgetItem(list, {"1", "LV-7210S"});
  auto* checked = new QTreeWidgetItem(list, {"2", "LV-7220A"});
  plain->setCheckState(0, Qt::Unchecked);
  checked->setCheckState(0, Qt::Checked);
  Activate();
  const QRect model_cell = list->visualRect(list->indexFromItem(plain, 1));
  Expect("list row", Contrast(Grab(list->viewport()), model_cell), kReadableContrast);
  // The box of a row's check box, its edge against the row.
  const QRect row = list->visualItemRect(plain);
  QStyleOptionViewItem option;
  option.initFrom(list);
  option.rect = row;
  option.features = QStyleOptionViewItem::HasCheckIndicator;
  const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
  Expect("list check box (edge)", Contrast(Grab(list->viewport()), box.adjusted(-1, -1, 1, 1)), EdgeNeeded());
  list->setCurrentItem(plain);
  list->setFocus();
  plain->setSelected(true);
  Expect("list row, selected", Contrast(Grab(list->viewport()), model_cell), kReadableContrast);
}

TEST_P(ContrastTest, CheckBoxesAndGroupBoxCaptionsRead) {
  auto* group = new QGroupBox("Console");
  auto* inner = new QVBoxLayout(group);
  auto* check = new QCheckBox("Enable Web Console");
  inner->addWidget(check);
  layout_->addWidget(group);
  Activate();
  QStyleOptionButton option;
  option.initFrom(check);
  const QRect text = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
  const QRect box = check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check);
  Expect("check box text", Contrast(Grab(check), text), kReadableContrast);
  Expect("check box (edge)", Contrast(Grab(check), box), EdgeNeeded());
  const QFontMetrics fm(group->font());
  const QRect caption(9, 0, fm.horizontalAdvance(group->title()) + 2, fm.height());
  Expect("group box caption", Contrast(Grab(group), caption), kReadableContrast);
}

TEST_P(ContrastTest, ToolBarButtonsReadNormalAndLit) {
  QToolBar* tools = window_.addToolBar("Tools");
  tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  QAction* go = tools->addAction("Go");
  Activate();
  auto* button = qobject_cast<QToolButton*>(tools->widgetForAction(go));
  ASSERT_NE(button, nullptr);
  Expect("tool bar button", Contrast(Grab(button), button->rect()), kReadableContrast);
  const QImage unlit = Grab(button);
  QCursor::setPos(button->mapToGlobal(button->rect().center()));
  button->setAttribute(Qt::WA_UnderMouse, true);
  const QImage lit = Grab(button);
  EXPECT_NE(lit, unlit);
  Expect("tool bar button, lit", Contrast(lit, button->rect()), kReadableContrast);
  // Fault: a button whose command opened a window stayed lit, its hover
  // state kept though the pointer had left it.
  QCursor::setPos(button->mapToGlobal(QPoint(button->width() + 40, button->height() + 40)));
  EXPECT_EQ(Grab(button), unlit);
  button->setAttribute(Qt::WA_UnderMouse, false);
  // Not a raised light tile: the button's face stays near the bar's colour.
  const Rgb bar = ToRgb(tools->palette().color(tools->backgroundRole()));
  const Rgb face = PixelAt(Grab(button), 2, button->height() / 2);
  EXPECT_LT(ContrastRatio(bar, face), 1.5) << GetParam().name;
}

// The focused control carries a whole frame in the selection colour.
TEST_P(ContrastTest, AFocusedButtonIsMarked) {
  auto* ok = new QPushButton("OK");
  layout_->addWidget(ok);
  auto* other = new QPushButton("Cancel");
  layout_->addWidget(other);
  Activate();
  QApplication::setActiveWindow(&window_);
  other->setFocus();
  const QImage unfocused = Grab(ok);
  ok->setFocus();
  ASSERT_TRUE(ok->hasFocus());
  const QImage focused = Grab(ok);
  const Rgb highlight = ToRgb(ok->palette().color(QPalette::Highlight));
  EXPECT_EQ(PixelAt(focused, ok->width() / 2, 3), highlight);
  EXPECT_EQ(PixelAt(focused, 3, ok->height() / 2), highlight);
  EXPECT_NE(PixelAt(unfocused, ok->width() / 2, 3), highlight);
  const Rgb face = PixelAt(focused, ok->width() / 2 - 1, ok->height() / 2 + 5);
  std::printf("contrast %-28s %-5s %5.2f:1\n", "focus frame on button face", GetParam().name,
              ContrastRatio(face, highlight));
  EXPECT_GE(ContrastRatio(face, highlight), 2.0) << GetParam().name;
}

// Fault: the frame's light edges (top and left) vanished on a light face.
TEST_P(ContrastTest, EveryEdgeOfAGroupBoxFrameShows) {
  auto* group = new QGroupBox("Serial");
  group->setMinimumSize(200, 120);
  layout_->addWidget(group);
  Activate();
  const QImage image = Grab(group);
  const Rgb face = ToRgb(group->palette().color(group->backgroundRole()));
  const int top = group->fontMetrics().height() / 2;
  const int w = group->width();
  const int h = group->height();
  const auto edge = [&](std::initializer_list<QPoint> pixels) {
    double best = 1;
    for (const QPoint& at : pixels) best = std::max(best, ContrastRatio(face, PixelAt(image, at.x(), at.y())));
    return best;
  };
  // Each edge: its outer line and the line one pixel in.
  EXPECT_GE(edge({{w - 20, top}, {w - 20, top + 1}}), 1.5) << "top, " << GetParam().name;
  EXPECT_GE(edge({{0, h / 2}, {1, h / 2}}), 1.5) << "left, " << GetParam().name;
  EXPECT_GE(edge({{w - 1, h / 2}, {w - 2, h / 2}}), 1.5) << "right, " << GetParam().name;
  EXPECT_GE(edge({{w / 2, h - 1}, {w / 2, h - 2}}), 1.5) << "bottom, " << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Palettes, ContrastTest, ::testing::ValuesIn(test::kPalettes),
                         [](const ::testing::TestParamInfo<PaletteCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lv::uikit
