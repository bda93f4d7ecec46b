// The main window as a user meets it, offscreen: images, column widths,
// the status count, selection across a refresh, the tree's root, the menu
// bar's keys, the splitter, the locale's date formats, the fixed-size
// dialogs, the message boxes and the log file dialog.
#include <gtest/gtest.h>

#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QRegularExpression>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <set>

#include "lvadmin/ui/forms/add_devices_form.h"
#include "lvadmin/ui/forms/dialog_frame.h"
#include "lvadmin/ui/forms/enum_form.h"
#include "lvadmin/ui/forms/image_set.h"
#include "lvadmin/ui/forms/load_stat_form.h"
#include "lvadmin/ui/forms/locale_date_time.h"
#include "lvadmin/ui/forms/log_file_dialog.h"
#include "lvadmin/ui/forms/mon_form.h"
#include "lvadmin/ui/forms/small_dialogs.h"
#include "lvadmin/ui/presenters/add_targets.h"
#include "lvadmin/ui/presenters/menu_mnemonics.h"
#include "lvadmin/ui/services/qt_services.h"
#include "lvadmin/uikit/sort_arrow_header.h"
#include "tests/ui/main_window_fixture.h"

namespace lv::ui {
namespace {

// Column indexes shared by the main device view, the Add dialog's list and the search window's
// list; every test here assumes each of them shows the MAC address in column 2 and the IP address
// in column 3.
constexpr int kIpColumn = 3;
constexpr int kMacColumn = 2;

// Scans the top-level rows in view order and returns the first one whose address column matches.
// It returns nullptr when no row shows that address, and callers call setSelected on the result
// directly, so they must only ask for addresses they added.
QTreeWidgetItem* RowWithIp(QTreeWidget& view, const QString& ip) {
  for (int i = 0; i < view.topLevelItemCount(); ++i) {
    if (view.topLevelItem(i)->text(kIpColumn) == ip) return view.topLevelItem(i);
  }
  return nullptr;
}

// Collects addresses in the view's row order, not the order they were selected. Under a descending
// sort, selecting .2 and then .1 still yields {.2, .1}, and in the other order it yields the same
// list.
QStringList SelectedIps(QTreeWidget& view) {
  QStringList ips;
  for (int i = 0; i < view.topLevelItemCount(); ++i) {
    if (view.topLevelItem(i)->isSelected()) ips << view.topLevelItem(i)->text(kIpColumn);
  }
  return ips;
}

// The width a cell needs to show text whole in the view's font.
int NeededWidth(const QTreeWidget& view, const QString& text) {
  // The focus frame's horizontal margin plus one, on each side of the text. With a metric of 3 the
  // margin is 4, so text 100 pixels wide needs 108.
  const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
  return view.fontMetrics().horizontalAdvance(text) + 2 * margin;
}

using MainRoadTest = test::MainWindowTest;

TEST_F(MainRoadTest, TreeNodesToolButtonsAndTheWindowHaveImages) {
  auto form = ShowMainForm();
  EXPECT_FALSE(form->windowIcon().isNull());
  // Comparing cache keys requires the window to carry the very icon held by the program's image
  // set, not just any icon that looks alike.
  EXPECT_EQ(form->windowIcon().cacheKey(), ProgramImages().WindowIcon().cacheKey());
  auto* tree = form->findChild<QTreeWidget*>("m_func_tree");
  ASSERT_NE(tree, nullptr);
  QTreeWidgetItem* root = tree->topLevelItem(0);
  EXPECT_EQ(root->icon(0).cacheKey(), ProgramImages().MagImage(kMagImageRoot).cacheKey());
  // The root has exactly five function nodes, and node i must carry
  // MagImage(kMagImageFirstFunction + i), so the images follow the nodes' order.
  ASSERT_EQ(root->childCount(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(root->child(i)->icon(0).isNull()) << i;
    EXPECT_EQ(root->child(i)->icon(0).cacheKey(),
              ProgramImages().MagImage(kMagImageFirstFunction + i).cacheKey())
        << i;
  }
  // Every tool button of every function, Help and Exit.
  auto* bar = form->findChild<QToolBar*>("m_tool_bar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
  // Separators are skipped, so 19 counts only real buttons: every function's tools plus Help and
  // Exit.
  int buttons = 0;
  for (QAction* tool : bar->actions()) {
    if (tool->isSeparator()) continue;
    ++buttons;
    EXPECT_FALSE(tool->icon().isNull()) << tool->objectName().toStdString();
  }
  EXPECT_EQ(buttons, 19);
  // The rendered image is really drawn, not an empty picture.
  const QImage image = ProgramImages().MagImage(kMagImageDevice).pixmap(16, 16).toImage();
  // Counts pixels with any opacity out of the 256 in a 16 by 16 rendering; more than 40 rules out
  // a blank or nearly empty picture.
  int opaque = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) opaque += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
  }
  EXPECT_GT(opaque, 40);
  form->close();
}

// Opaque pixels of the icon drawn at 16 pixels.
int DrawnPixels(const QIcon& icon) {
  // Counts the pixels with nonzero alpha; the 16 by 16 rendering bounds the result at 256.
  const QImage image = icon.pixmap(16, 16).toImage();
  int drawn = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) drawn += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
  }
  return drawn;
}

TEST_F(MainRoadTest, EveryImageOfTheSetIsDrawnInBothPalettes) {
  // Only the window colour is set, to a dark grey; PaletteOf must call this palette dark and an
  // all-white one light.
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(40, 44, 48));
  EXPECT_EQ(PaletteOf(dark), ImagePalette::kDark);
  EXPECT_EQ(PaletteOf(QPalette(Qt::white)), ImagePalette::kLight);
  for (ImagePalette palette : {ImagePalette::kLight, ImagePalette::kDark}) {
    const ImageSet images(palette);
    // These are the image indexes the windows use; each is checked in the light set and the dark
    // set.
    for (int index : {kMagImageDevice, 8, 9, 10, 11, 12, kMagImageRoot}) {
      EXPECT_GT(DrawnPixels(images.MagImage(index)), 20) << index;
    }
    EXPECT_TRUE(images.MagImage(1).isNull());  // no image at an index the windows do not use
    for (int index : {kMiscImageAscending, kMiscImageDescending}) {
      EXPECT_GT(DrawnPixels(images.MiscImage(index)), 10) << index;
    }
    for (const char* tool : {"m_broadcastSearch", "m_searchByIP", "m_unlock", "m_webConsole", "m_monAdd",
                             "m_svrm_del", "m_svrm_go", "m_svrm_stop", "m_clt_stop", "m_comAdd", "m_comp_del", "m_comp_apply",
                             "m_iplocGo_", "m_iplocClear_", "ToolButton4", "m_exitProg"}) {
      EXPECT_GT(DrawnPixels(images.ToolImage(tool)), 20) << tool;
    }
  }
  // The dark set is drawn in other colours than the light one.
  EXPECT_NE(ImageSet(ImagePalette::kLight).SvgText("device.svg"), ImageSet(ImagePalette::kDark).SvgText("device.svg"));
}

TEST_F(MainRoadTest, SortArrowsComeFromTheMiscImages) {
  AddManaged("127.0.1.1", 1);
  auto form = ShowMainForm();
  // qobject_cast yields nullptr when the view's header is not a SortArrowHeader, which the next
  // assertion turns into a failure.
  auto* header = qobject_cast<uikit::SortArrowHeader*>(form->DeviceView()->header());
  ASSERT_NE(header, nullptr);
  EXPECT_TRUE(header->HasArrowImages());
  EXPECT_FALSE(header->isSortIndicatorShown());  // the style's arrow stays off
  // Before any click the arrow sits on column 0 and points ascending.
  EXPECT_EQ(header->ArrowSection(), 0);
  EXPECT_TRUE(header->ArrowAscending());
  // The arrow is drawn at the right end of the sorted column's header.
  const auto arrow_pixels = [&](int column) {
    const QImage image = header->grab().toImage();
    const int right = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
    int dark = 0;
    for (int x = right - 16; x < right; ++x) {
      for (int y = 0; y < image.height(); ++y) dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    }
    return dark;
  };
  EXPECT_GT(arrow_pixels(0), 10);
  EXPECT_EQ(arrow_pixels(kIpColumn), 0);
  // A real click on the header sorts, moves the arrow and keeps the
  // selection.
  form->DeviceView()->topLevelItem(0)->setSelected(true);
  // The horizontal midpoint of the address column's section, in the header viewport's coordinates,
  // where the click lands.
  const int x = header->sectionViewportPosition(kIpColumn) + header->sectionSize(kIpColumn) / 2;
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
  // The first click sorts by the address column and sets its sort state to 1; the second click
  // below turns the arrow to descending.
  EXPECT_EQ(form->DeviceView()->SortState(kIpColumn), 1);
  EXPECT_EQ(header->ArrowSection(), kIpColumn);
  EXPECT_GT(arrow_pixels(kIpColumn), 10);
  EXPECT_EQ(arrow_pixels(0), 0);
  EXPECT_TRUE(form->DeviceView()->topLevelItem(0)->isSelected());
  // The unlock action depends on a selection, so it staying enabled shows the selection survived
  // the sort.
  EXPECT_TRUE(form->FindAction("m_unlock_action")->isEnabled());
  QTest::qWait(QApplication::doubleClickInterval() + 50);  // two clicks, not a double click
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
  EXPECT_FALSE(header->ArrowAscending());
  EXPECT_TRUE(form->DeviceView()->topLevelItem(0)->isSelected());
  form->close();
}

TEST_F(MainRoadTest, MacAndAddressesFitTheirColumnsAtTheDefaultFont) {
  // The widths are checked against the literal widest MAC and address forms and against the row's
  // own texts, so the test holds whatever the row actually shows.
  AddManaged("255.255.255.254", 0xDD);
  auto form = ShowMainForm();
  uikit::TkTListView* view = form->DeviceView();
  ASSERT_EQ(view->topLevelItemCount(), 1);
  const QTreeWidgetItem* row = view->topLevelItem(0);
  EXPECT_GE(view->columnWidth(kMacColumn), NeededWidth(*view, "DD:DD:DD:DD:DD:DD"));
  EXPECT_GE(view->columnWidth(kMacColumn), NeededWidth(*view, row->text(kMacColumn)));
  EXPECT_GE(view->columnWidth(kIpColumn), NeededWidth(*view, "255.255.255.255"));
  EXPECT_GE(view->columnWidth(1), NeededWidth(*view, row->text(1)));
  // Each listed model name must fit the model column, even though only one device is in the list.
  for (const char* name : {"LV-7210S", "LV-7220A", "LV-7200T"}) {
    EXPECT_GE(view->columnWidth(1), NeededWidth(*view, name)) << name;
  }
  form->close();
}

// The Add Device Servers dialog is wide enough for its list's columns,
// which fit a MAC address, an address and the model names.
TEST_F(MainRoadTest, TheAddDialogShowsEveryColumnWholeWithoutAHorizontalScrollBar) {
  AddManaged("255.255.255.254", 0xDD);
  AddDevicesMemory memory;
  // The dialog's logic is built over the same device list and COM mapping as the main window, so
  // the managed device above shows up as its one row.
  AddDevicesToLists dialog(AddDevicesMode::kMonitor, MonitorKind::kServerMonitor, core.List(), core.ComMapping(), boxes,
                           memory);
  AddDevicesForm form(dialog.Logic());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QTreeWidget* list = form.m_dslist;
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_GE(list->columnWidth(kMacColumn), NeededWidth(*list, "DD:DD:DD:DD:DD:DD"));
  EXPECT_GE(list->columnWidth(kIpColumn), NeededWidth(*list, "255.255.255.255"));
  for (const char* name : {"LV-7210S", "LV-7220A", "LV-7200T"}) {
    EXPECT_GE(list->columnWidth(1), NeededWidth(*list, name)) << name;
  }
  // The columns' widths summed must fit inside the viewport; together with the hidden scroll bar,
  // this means no column is cut off at the right edge.
  int columns = 0;
  for (int c = 0; c < list->columnCount(); ++c) columns += list->columnWidth(c);
  EXPECT_GE(list->viewport()->width(), columns);
  EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
}

// At the window's first size the function views show their known texts
// whole and every column starts on screen: the COM Mapping view's "Mode"
// and "Parameter", the Port Monitor's default items, the report's times.
TEST_F(MainRoadTest, TheFunctionViewsFitTheirTextsAndStartEveryColumnOnScreen) {
  auto form = ShowMainForm();
  const std::pair<const char*, const char*> views[] = {{"m_func_mag", "m_mag_view"},
                                                       {"m_func_mon", "m_mon_view"},
                                                       {"m_func_monport", "m_monp_view"},
                                                       {"m_func_com", "m_com_view"},
                                                       {"m_func_iploc", "m_iploc_view"}};
  for (const auto& [function, name] : views) {
    // Triggering the function's action switches to its view; the short wait lets the layout settle
    // before widths are read.
    form->FindAction(function)->trigger();
    QTest::qWait(20);
    auto* view = form->findChild<QTreeWidget*>(name);
    ASSERT_NE(view, nullptr) << name;
    // Sections are laid out left to right, so if the last one starts inside the viewport, every
    // earlier one does too.
    const int last = view->columnCount() - 1;
    EXPECT_LT(view->header()->sectionViewportPosition(last), view->viewport()->width())
        << name << ": " << view->headerItem()->text(last).toStdString();
  }
  auto* com = form->findChild<QTreeWidget*>("m_com_view");
  // Column 5 of the COM Mapping view holds the mode; each of the four mode and FIFO combinations
  // must fit whole.
  for (const char* mode : {"Hi-Performance, FIFO Enable", "Hi-Performance, FIFO Disable", "Classical, FIFO Enable",
                           "Classical, FIFO Disable"}) {
    EXPECT_GE(com->columnWidth(5), NeededWidth(*com, mode)) << mode;
  }
  // Column 6 holds the parameters, and this string combines the widest rate, parity, data bits,
  // stop bits and flow control.
  EXPECT_GE(com->columnWidth(6), NeededWidth(*com, "115200, Space, 8, 1.5, XON/XOFF"));
  EXPECT_GE(com->columnWidth(4), NeededWidth(*com, "COM256"));
  EXPECT_GE(com->columnWidth(4), NeededWidth(*com, "(Disabled)"));
  auto* ports = form->findChild<QTreeWidget*>("m_monp_view");
  // The Port Monitor view has seven columns: column 5 holds the operating mode and column 6 the
  // alive state.
  ASSERT_EQ(ports->columnCount(), 7);
  EXPECT_GE(ports->columnWidth(5), NeededWidth(*ports, "Virtual COM Mode"));
  EXPECT_GE(ports->columnWidth(6), NeededWidth(*ports, "Not Alive"));
  form->close();
}

TEST_F(MainRoadTest, TheSearchWindowShowsWholeMacAddresses) {
  test::FakeSearch search;
  EnumForm form(search, 0xFFFFFFFFu);
  QTreeWidget* list = form.List();
  EXPECT_GE(list->columnWidth(kMacColumn), NeededWidth(*list, "DD:DD:DD:DD:DD:DD"));
  // Here the columns are compared with the whole widget's width rather than the viewport's, so any
  // frame or scroll bar counts against the list.
  int columns = 0;
  for (int c = 0; c < list->columnCount(); ++c) columns += list->columnWidth(c);
  EXPECT_GE(list->width(), columns);  // no column hidden past the edge
}

TEST_F(MainRoadTest, AWidthFromTheMessageFileWins) {
  // Message-file column 12 is the MAC column, the one that shows in view column 2; the width
  // written here must be used unchanged, with no fitting to the font.
  core.Texts().WriteSectionText("Column Width", "12", "77");
  auto form = ShowMainForm();
  EXPECT_EQ(form->DeviceView()->columnWidth(kMacColumn), 77);
  form->close();
  // The written width is dropped again once the window is closed.
  core.Texts().FreeTexts();
}

TEST_F(MainRoadTest, TheStatusCountDescribesTheRowsShown) {
  AddManaged("127.0.1.1", 1);
  AddManaged("127.0.1.2", 2);
  auto form = ShowMainForm();
  auto* bar = form->findChild<QLabel*>("m_func_bar");
  ASSERT_NE(bar, nullptr);
  // The status label is only rewritten by the timer tick, so each check is preceded by one.
  form->MessageTimerTick();
  EXPECT_EQ(bar->text(), "Configuration - 2 Lorvane Module(s)");
  // A broadcast search starts by dropping the unmanaged devices; until the
  // view is rebuilt it still shows both, and the count says so.
  core.List().DropUnmanagedDevices();
  // The list now holds no managed devices while the view still shows two rows; the count must keep
  // following the rows on screen.
  ASSERT_EQ(core.List().ManagedCount(), 0u);
  form->MessageTimerTick();
  EXPECT_EQ(bar->text(), "Configuration - 2 Lorvane Module(s)");
  // Only after the view is rebuilt does the count drop to zero.
  form->RefreshDeviceView();
  form->MessageTimerTick();
  EXPECT_EQ(bar->text(), "Configuration - 0 Lorvane Module(s)");
  form->close();
}

TEST_F(MainRoadTest, SelectionAndCurrentRowSurviveARefreshByDevice) {
  AddManaged("127.0.1.1", 1);
  AddManaged("127.0.1.2", 2);
  AddManaged("127.0.1.3", 3);
  auto form = ShowMainForm();
  uikit::TkTListView* view = form->DeviceView();
  view->SetSortColumn(kIpColumn, 0);  // descending: .3, .2, .1
  // Making .2 current also selects it, which is why the assertion below finds both .2 and .1
  // selected.
  view->setCurrentItem(RowWithIp(*view, "127.0.1.2"));
  RowWithIp(*view, "127.0.1.1")->setSelected(true);
  ASSERT_EQ(SelectedIps(*view), (QStringList{"127.0.1.2", "127.0.1.1"}));
  ASSERT_TRUE(form->FindAction("m_unlock_action")->isEnabled());
  // A device that sorts first joins, then the view is rebuilt.
  AddManaged("127.0.1.9", 9);
  form->RefreshDeviceView();
  ASSERT_EQ(view->topLevelItemCount(), 4);
  // Before the refresh the rows read .3, .2, .1 with rows 1 and 2 selected. After it they read .9,
  // .3, .2, .1, so keeping the selection by row index would select .3 and .2; keeping it by device
  // gives .2 and .1.
  EXPECT_EQ(view->topLevelItem(0)->text(kIpColumn), "127.0.1.9");
  EXPECT_EQ(SelectedIps(*view), (QStringList{"127.0.1.2", "127.0.1.1"}));
  ASSERT_NE(view->currentItem(), nullptr);
  EXPECT_EQ(view->currentItem()->text(kIpColumn), "127.0.1.2");
  EXPECT_TRUE(form->FindAction("m_unlock_action")->isEnabled());
  EXPECT_TRUE(form->FindAction("cfg_web_console")->isEnabled());
  form->close();
}

TEST_F(MainRoadTest, ClickingTheRootSelectsTheConfigurationNode) {
  auto form = ShowMainForm();
  auto* tree = form->findChild<QTreeWidget*>("m_func_tree");
  // Child 2 of the root is function 2, which the form reports as its current function.
  tree->setCurrentItem(tree->topLevelItem(0)->child(2));
  ASSERT_EQ(form->CurrentFunction(), 2);
  QTreeWidgetItem* root = tree->topLevelItem(0);
  // A real mouse click at the centre of the root's own row.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(root).center());
  QTest::qWait(20);
  // The click moves current and selection to the first child, the Configuration node, and leaves
  // the root itself unselected.
  EXPECT_EQ(form->CurrentFunction(), 0);
  EXPECT_EQ(tree->currentItem(), root->child(0));
  EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{root->child(0)});
  EXPECT_FALSE(root->isSelected());
  form->close();
}

TEST_F(MainRoadTest, MenusHaveMnemonicsAndF10OpensTheMenuBar) {
  auto form = ShowMainForm();
  QMenuBar* bar = form->menuBar();
  std::set<char> letters;
  // Hidden top-level menus and actions without a menu are skipped. Every visible menu needs a
  // mnemonic letter, and set insertion fails on a repeated letter.
  for (QAction* top : bar->actions()) {
    if (!top->isVisible() || top->menu() == nullptr) continue;
    const char mnemonic = MarkedMnemonic(top->menu()->title().toStdString());
    EXPECT_NE(mnemonic, 0) << top->menu()->title().toStdString();
    EXPECT_TRUE(letters.insert(mnemonic).second) << top->menu()->title().toStdString();
  }
  // "File" already owns F, so Function takes the next free letter, u.
  EXPECT_EQ(form->findChild<QMenu*>("Function1")->title(), "F&unction");
  EXPECT_EQ(form->findChild<QMenu*>("m_cfg_mnu")->title(), "&Configuration");
  EXPECT_EQ(form->findChild<QMenu*>("View1")->title(), "&View");
  EXPECT_EQ(form->findChild<QMenu*>("File1")->title(), "&File");
  form->activateWindow();
  // F10 must open the menu bar with its first menu, File, active.
  QTest::keyClick(form.get(), Qt::Key_F10);
  QTest::qWait(20);
  ASSERT_NE(bar->activeAction(), nullptr);
  EXPECT_EQ(bar->activeAction()->menu()->objectName(), "File1");
  // Escape closes the open menu before the window is closed.
  QTest::keyClick(bar->activeAction()->menu(), Qt::Key_Escape);
  form->close();
}

TEST_F(MainRoadTest, ShrinkingTheWindowKeepsTheListAndShrinksTheLogFirst) {
  auto form = ShowMainForm();
  auto* split = form->findChild<QSplitter*>("m_hsplitter");
  ASSERT_NE(split, nullptr);
  // Pane 0 is the device list and pane 1 is the log.
  const QList<int> before = split->sizes();
  ASSERT_EQ(before.size(), 2);
  // Growing: the list gets the space, the log keeps its height.
  form->resize(form->width(), form->height() + 200);
  QTest::qWait(20);
  EXPECT_EQ(split->sizes().at(1), before.at(1));
  EXPECT_GT(split->sizes().at(0), before.at(0));
  // As small as it goes: both keep their minimum.
  form->resize(form->width(), 100);
  QTest::qWait(20);
  const QList<int> small = split->sizes();
  EXPECT_GE(small.at(0), split->widget(0)->minimumHeight());
  EXPECT_GE(small.at(1), split->widget(1)->minimumHeight());
  // However small the window gets, the list keeps room for at least eight lines of its font.
  EXPECT_GE(small.at(0), form->DeviceView()->fontMetrics().lineSpacing() * 8);
  // Back to the first size: the log gets its height back.
  form->resize(form->width(), form->height() + 1000);
  QTest::qWait(20);
  // The log's first height is remembered across the shrink and given back once there is room for
  // it.
  EXPECT_EQ(split->sizes().at(1), before.at(1));
  form->close();
}

TEST_F(MainRoadTest, StatusBarAndLogsUseTheLocalesShortDateAndLongTime) {
  // The default locale at the start is saved here and restored at the end, so the German default
  // does not outlast this test.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  auto form = ShowMainForm();
  // The setting is saved and set to true so the alive event below is logged; the saved value is
  // put back at the end.
  const bool alive_log = core.Settings().SvrMonAliveLog;
  core.Settings().SvrMonAliveLog = true;  // a monitored server's loss is logged
  core.Messages().AddMessage(1003, 2);
  core.Events().AddAliveEvent(test::Device("127.0.1.1", 1), core::kEventKindServer, core::kEventServerAlive, 0, false);
  form->MessageTimerTick();
  // German short date and long time: day, month and two-digit year separated by dots, then hours,
  // minutes and seconds.
  const QRegularExpression german(R"(^\d\d\.\d\d\.\d\d \d\d:\d\d:\d\d)");
  auto* status = form->findChild<QStatusBar*>("m_status_bar");
  const QList<QLabel*> panels = status->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
  ASSERT_FALSE(panels.isEmpty());
  // The first direct label of the status bar is the clock panel; mid(5) skips "Now: " before the
  // date is matched.
  const QString now = panels.first()->text();
  ASSERT_TRUE(now.startsWith("Now: ")) << now.toStdString();
  EXPECT_TRUE(german.match(now.mid(5)).hasMatch()) << now.toStdString();
  // The message log and the event log (a monitor's event), each in one
  // form: the time parses back with the same pattern.
  const QLocale de;
  // The short date format joined with LongTimeFormat for the same locale, which is the form the
  // logs are expected to use.
  const QString pattern = de.dateFormat(QLocale::ShortFormat) + " " + LongTimeFormat(de);
  for (const char* name : {"m_msg_view", "m_monmsg_view"}) {
    auto* log = form->findChild<QTreeWidget*>(name);
    ASSERT_NE(log, nullptr) << name;
    ASSERT_EQ(log->topLevelItemCount(), 1) << name;
    const QString logged = log->topLevelItem(0)->text(1);
    EXPECT_TRUE(german.match(logged).hasMatch()) << name << ": " << logged.toStdString();
    // Parsing the logged text with the pattern and formatting it again must give the same text, so
    // each log uses exactly that form.
    EXPECT_EQ(LocaleDateTimeText(de.toDateTime(logged, pattern), de).toStdString(), logged.toStdString()) << name;
  }
  // The event's description names the device by its address in parentheses.
  EXPECT_TRUE(form->findChild<QTreeWidget*>("m_monmsg_view")->topLevelItem(0)->text(2).contains("(127.0.1.1)"));
  form->close();
  core.Settings().SvrMonAliveLog = alive_log;
  QLocale::setDefault(saved);
}

TEST_F(MainRoadTest, SmallDialogsHaveAFixedSizeAndNoMaximiseButton) {
  test::FakeSearch search;
  test::FakeJobs jobs;
  JobListRunner runner(jobs, JobListRunner::kSubmitAll, nullptr);
  const core::DeviceRecord record;
  std::vector<std::unique_ptr<QDialog>> dialogs;
  dialogs.push_back(std::make_unique<AddIpForm>(boxes));
  dialogs.push_back(std::make_unique<PassForm>());
  dialogs.push_back(std::make_unique<LocateForm>(record, _DS_INFO{}));
  dialogs.push_back(std::make_unique<AboutBox>());
  dialogs.push_back(std::make_unique<EnumForm>(search, 0xFFFFFFFFu));
  dialogs.push_back(std::make_unique<LoadStatForm>(runner));
  for (auto& dialog : dialogs) {
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // Each dialog must pass IsFixedSizeDialog, show no maximise button and have no size grip.
    EXPECT_TRUE(IsFixedSizeDialog(*dialog)) << dialog->objectName().toStdString();
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(dialog->isSizeGripEnabled());
    const QSize size = dialog->size();
    // Tripling the requested size must leave the dialog exactly as it was.
    dialog->resize(size.width() * 3, size.height() * 3);
    EXPECT_EQ(dialog->size(), size) << dialog->objectName().toStdString();
    dialog->hide();
  }
}

// The title bar of a fixed-size dialog or a message box offers its title
// and close box only: no minimise or maximise box.
TEST_F(MainRoadTest, FixedSizeDialogsAndMessageBoxesOfferOnlyTheirTitleAndCloseBox) {
  test::FakeSearch search;
  test::FakeJobs jobs;
  JobListRunner runner(jobs, JobListRunner::kSubmitAll, nullptr);
  const core::DeviceRecord record;
  std::vector<std::unique_ptr<QDialog>> windows;
  windows.push_back(std::make_unique<AddIpForm>(boxes));
  windows.push_back(std::make_unique<PassForm>());
  windows.push_back(std::make_unique<LocateForm>(record, _DS_INFO{}));
  windows.push_back(std::make_unique<AboutBox>());
  windows.push_back(std::make_unique<EnumForm>(search, 0xFFFFFFFFu));
  windows.push_back(std::make_unique<LoadStatForm>(runner));
  windows.push_back(std::make_unique<MonForm>(core.Settings(), boxes, sound));
  // Four box kinds times three button sets make twelve message boxes, checked along with the seven
  // dialogs.
  for (BoxKind kind : {BoxKind::kInformation, BoxKind::kError, BoxKind::kWarning, BoxKind::kConfirmation}) {
    for (BoxButtons buttons : {BoxButtons::kOk, BoxButtons::kYesNo, BoxButtons::kOkCancel}) {
      windows.push_back(MakeMessageBox(kind, "Text.", buttons));
    }
  }
  for (auto& window : windows) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const Qt::WindowFlags flags = window->windowFlags();
    const std::string name = window->objectName().toStdString() + " " + window->windowTitle().toStdString();
    // With CustomizeWindowHint set, Qt shows only the title-bar parts whose hints are set, which
    // is why title and close must be present and minimise, maximise and help absent.
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint)) << name;
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint)) << name;
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint)) << name;
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint)) << name;
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint)) << name;
    EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint)) << name;
    // An equal minimum and maximum size is what keeps these windows from being resized.
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << name;
    window->hide();
  }
}

TEST_F(MainRoadTest, AddressAndPasswordEditsHaveNoEmptyFrameAroundThem) {
  AddIpForm add(boxes);
  PassForm pass;
  for (QDialog* dialog : std::initializer_list<QDialog*>{&add, &pass}) {
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    auto* group = dialog->findChild<QGroupBox*>();
    auto* edit = dialog->findChild<QLineEdit*>();
    ASSERT_NE(group, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(group->title().isEmpty());
    // Between the group's edges and the edit box there is nothing drawn
    // but the dialog's background.
    const QImage image = group->grab().toImage();
    // The band runs 4 pixels above and below the edit and is clipped to the group's rect;
    // horizontally it covers the group's whole width.
    const QRect around = edit->geometry().adjusted(-6, -4, 6, 4) & group->rect();
    // The background colour is sampled just inside the group's bottom-left corner.
    const QRgb background = image.pixel(1, image.height() - 2);
    int drawn = 0;
    for (int x = 0; x < image.width(); ++x) {
      for (int y = around.top(); y <= around.bottom(); ++y) {
        // The edit and a one-pixel border around it are skipped; any other pixel in the band that
        // differs from the background counts as drawn, including a frame line or a group border.
        if (edit->geometry().adjusted(-1, -1, 1, 1).contains(x, y)) continue;
        drawn += image.pixel(x, y) != background ? 1 : 0;
      }
    }
    EXPECT_EQ(drawn, 0) << dialog->objectName().toStdString();
    dialog->hide();
  }
}

TEST_F(MainRoadTest, MessageBoxesAreWideEnoughForTheirTitle) {
  for (BoxKind kind : {BoxKind::kInformation, BoxKind::kError, BoxKind::kWarning, BoxKind::kConfirmation}) {
    std::unique_ptr<QMessageBox> box = MakeMessageBox(kind, "OK.", BoxButtons::kOk);
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    // The box must be at least as wide as MessageBoxWidthForTitle asks, and at least twice the
    // width of its title text.
    EXPECT_GE(box->width(), MessageBoxWidthForTitle(box->windowTitle())) << box->windowTitle().toStdString();
    EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(box->windowTitle()) * 2);
    box->hide();
  }
}

TEST_F(MainRoadTest, SaveToFileAddsTheLogExtensionToANameWithout) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case {
    const char* typed;
    const char* filter;
    const char* written;
  };
  // With the log filter, a name without an extension gets ".txt", while ".txt" and ".log" are kept
  // as typed; the all-files filter leaves the name alone.
  const Case cases[] = {
      {"events", kLogFileFilter, "events.txt"},
      {"events.txt", kLogFileFilter, "events.txt"},
      {"events.log", kLogFileFilter, "events.log"},
      {"events", kAllFileFilter, "events"},
  };
  for (const Case& c : cases) {
    LogFileDialog dialog;
    dialog.setDirectory(dir.path());
    dialog.selectNameFilter(c.filter);
    // selectNameFilter alone does not count as a user's choice of filter, so the signal such a
    // choice sends is emitted here as well.
    emit dialog.filterSelected(c.filter);
    dialog.show();
    // "fileNameEdit" is the name edit of Qt's own widget-based file dialog, so this test needs
    // that dialog rather than a native one.
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(c.typed);
    static_cast<QDialog&>(dialog).accept();  // the Save button
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << c.typed;
    ASSERT_EQ(dialog.selectedFiles().size(), 1);
    // The selected file must be the typed name, with any extension added, inside the temporary
    // directory.
    EXPECT_EQ(dialog.selectedFiles().first(), QDir(dir.path()).filePath(c.written)) << c.typed;
  }
}

}  // namespace
}  // namespace lv::ui
