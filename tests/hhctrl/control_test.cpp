// The HTML Help control as a program loads it: topics by context number in
// the viewer, pages, images, styles and links from the file, one window
// per file, and the commands that close every window and end a session.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QAbstractTextDocumentLayout>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextFragment>
#include <QTimer>
#include <QTest>
#include <cstdlib>

#include "hhctrl/html_help_api.h"
#include "tests/support/qt_app.h"

namespace hhctrl {
namespace {

class ControlTest : public lvtest::WithQtApp<> {
 protected:
  void SetUp() override {
    library_ = dlopen(LV_HHCTRL_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
    help_a_ = reinterpret_cast<HtmlHelpAProc>(dlsym(library_, kEntryHtmlHelpA));
    help_w_ = reinterpret_cast<HtmlHelpWProc>(dlsym(library_, kEntryHtmlHelpW));
    version_ = reinterpret_cast<FileVersionProc>(dlsym(library_, kEntryFileVersion));
    ASSERT_NE(help_a_, nullptr);
    ASSERT_NE(help_w_, nullptr);
    ASSERT_NE(version_, nullptr);
  }
  void TearDown() override {
    help_a_(0, nullptr, HH_CLOSE_ALL, 0);
    dlclose(library_);
  }
  static QWidget* Window(HhWindow window) { return QWidget::find(static_cast<WId>(window)); }
  static QTextBrowser* Browser(QWidget* viewer) { return viewer->findChild<QTextBrowser*>("lv_help_browser"); }
  static int ViewerCount() {
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) count += w->objectName() == "lv_help_viewer";
    return count;
  }

  void* library_ = nullptr;
  HtmlHelpAProc help_a_ = nullptr;
  HtmlHelpWProc help_w_ = nullptr;
  FileVersionProc version_ = nullptr;
};

TEST_F(ControlTest, ATopicByNumberOpensInTheViewerRaisedAndTitledAsTheHelp) {
  const HhWindow window = help_a_(0, LV_HELP_FILE, HH_HELP_CONTEXT, 1005);
  ASSERT_NE(window, 0u);
  QWidget* viewer = Window(window);
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  // The window names the help, not the program or the page.
  EXPECT_EQ(viewer->windowTitle(), "Lorvane Administrator Help");
  EXPECT_EQ(Browser(viewer)->documentTitle(), "Server Monitor");
  EXPECT_TRUE(QTest::qWaitForWindowActive(viewer));
  // The same file again: the same window, at the new topic.
  EXPECT_EQ(help_a_(0, LV_HELP_FILE, HH_HELP_CONTEXT, 2004), window);
  EXPECT_EQ(Browser(viewer)->documentTitle(), "COM Port Settings");
  EXPECT_EQ(viewer->windowTitle(), "Lorvane Administrator Help");
  EXPECT_EQ(ViewerCount(), 1);
}

// Fault: the viewer opened where the window system put it, partly off the
// screen, over the program.
TEST_F(ControlTest, TheViewerOpensBesideTheAskingWindowInsideItsScreen) {
  const QRect available = QApplication::primaryScreen()->availableGeometry();
  struct Case {
    QRect program;
    bool viewer_right_of_it;
  } cases[] = {
      {QRect(available.left() + 10, available.top() + 10, 200, 200), true},
      {QRect(available.right() - 300, available.top() + 40, 300, 300), false},
  };
  for (const Case& c : cases) {
    QWidget program;
    program.setGeometry(c.program);
    program.show();
    program.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&program));
    QWidget* viewer = Window(help_a_(0, LV_HELP_FILE, HH_HELP_CONTEXT, 1001));
    ASSERT_NE(viewer, nullptr);
    const QRect placed = viewer->frameGeometry();
    EXPECT_TRUE(available.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                            << placed.height();
    if (c.viewer_right_of_it) {
      EXPECT_GT(placed.left(), c.program.right());
    } else {
      EXPECT_LT(placed.right(), c.program.left());
    }
    help_a_(0, nullptr, HH_CLOSE_ALL, 0);
  }
}

// Fault: F1 in a dialog that filled an 800x600 screen left the viewer's
// title bar and close box above the screen: the window manager applied the
// position asked for the frame to the window inside it (as openbox does
// for a dialog's own window), and nothing looked at the frame afterwards.
// Here the window manager's part is played by the test, which puts the
// frame above the screen as soon as the viewer is shown.
TEST_F(ControlTest, TheViewersFrameEndsInsideTheScreenWhereverTheWindowManagerPutItFirst) {
  const QRect available = QApplication::primaryScreen()->availableGeometry();
  QDialog dialog;
  dialog.setGeometry(available.marginsRemoved(QMargins(4, 30, 4, 4)));
  QWidget* viewer = nullptr;
  QTimer::singleShot(0, &dialog, [&] {
    viewer = Window(help_a_(0, LV_HELP_FILE, HH_HELP_CONTEXT, 2001));
    if (viewer == nullptr) return dialog.reject();
    EXPECT_TRUE(available.contains(viewer->frameGeometry()));
    viewer->move(viewer->frameGeometry().left(), available.top() - 20);
    // Until the frame is inside again, for at most a few seconds.
    const QDeadlineTimer deadline(3000);
    auto* poll = new QTimer(&dialog);
    QObject::connect(poll, &QTimer::timeout, &dialog, [&, deadline] {
      if (available.contains(viewer->frameGeometry()) || deadline.hasExpired()) dialog.accept();
    });
    poll->start(10);
  });
  dialog.exec();
  ASSERT_NE(viewer, nullptr);
  const QRect placed = viewer->frameGeometry();
  EXPECT_TRUE(available.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                          << placed.height();
  EXPECT_EQ(viewer->size(), QSize(640, 520).boundedTo(available.size()));
}

TEST_F(ControlTest, EscapeClosesTheViewer) {
  QWidget* viewer = Window(help_a_(0, LV_HELP_FILE, HH_HELP_CONTEXT, 1001));
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowActive(viewer));
  QTest::keyClick(Browser(viewer), Qt::Key_Escape);
  EXPECT_FALSE(viewer->isVisible());
}

// Fault: on a dark desktop the pages' own colours (dark headings, light
// table headers) met the desktop's light text and dark page.
TEST_F(ControlTest, PagesStayDarkTextOnALightPageOnADarkDesktop) {
  const QPalette before = QApplication::palette();
  QPalette dark(QColor(0x24, 0x24, 0x24));
  dark.setColor(QPalette::Base, QColor(0x2d, 0x2d, 0x2d));
  dark.setColor(QPalette::Text, Qt::white);
  dark.setColor(QPalette::WindowText, Qt::white);
  QApplication::setPalette(dark);
  QWidget* viewer = Window(help_a_(0, LV_HELP_FILE, HH_HELP_CONTEXT, 1007));
  ASSERT_NE(viewer, nullptr);
  const QPalette page = Browser(viewer)->viewport()->palette();
  EXPECT_EQ(page.color(QPalette::Base), QColor(Qt::white));
  EXPECT_EQ(page.color(QPalette::Text), QColor(Qt::black));
  // The first heading in its style sheet colour, on that page.
  const QColor heading = Browser(viewer)->document()->firstBlock().begin().fragment().charFormat().foreground().color();
  EXPECT_EQ(heading, QColor("#1f3f7f"));
  QApplication::setPalette(before);
}

TEST_F(ControlTest, UnknownNumbersAndFilesGiveNoWindow) {
  EXPECT_EQ(help_a_(0, LV_HELP_FILE, HH_HELP_CONTEXT, 1002), 0u);
  EXPECT_EQ(help_a_(0, "/no/such/file.chm", HH_HELP_CONTEXT, 1001), 0u);
  EXPECT_EQ(help_a_(0, nullptr, HH_HELP_CONTEXT, 1001), 0u);
  EXPECT_EQ(ViewerCount(), 0);
  EXPECT_EQ(help_a_(0, LV_HELP_FILE, 0x7777, 1001), 0u);
}

TEST_F(ControlTest, PrefixesTopicsAndWindowNamesAroundTheFileAreNotItsName) {
  const std::string file = LV_HELP_FILE;
  for (const std::string& path : {"mk:@MSITStore:" + file, "ms-its:" + file + "::/pages/main.htm>main", "  " + file}) {
    EXPECT_NE(help_a_(0, path.c_str(), HH_HELP_CONTEXT, 1001), 0u) << path;
  }
  EXPECT_EQ(ViewerCount(), 1);
  const std::u16string wide = QString::fromStdString(file).toStdU16String();
  EXPECT_NE(help_w_(0, wide.c_str(), HH_HELP_CONTEXT, 1008), 0u);
}

TEST_F(ControlTest, PagesShowTheirImagesStylesAndLinksFromTheFile) {
  const HhWindow window = help_a_(0, LV_VIEWER_TEST_FILE, HH_HELP_CONTEXT, 10);
  ASSERT_NE(window, 0u);
  QTextBrowser* browser = Browser(Window(window));
  EXPECT_EQ(browser->documentTitle(), "First Page");
  const QVariant image = browser->loadResource(QTextDocument::ImageResource, browser->source().resolved(QUrl("pic.png")));
  ASSERT_TRUE(image.canConvert<QImage>());
  EXPECT_EQ(image.value<QImage>().size(), QSize(12, 8));
  EXPECT_EQ(image.value<QImage>().pixelColor(0, 0), QColor("#3366cc"));
  // The heading takes its colour from the file's style sheet.
  const QTextBlock heading = browser->document()->firstBlock();
  EXPECT_EQ(heading.text(), "First");
  EXPECT_EQ(heading.begin().fragment().charFormat().foreground().color(), QColor("#00ff00"));
  // A relative link into a subfolder, and back.
  browser->setSource(browser->source().resolved(QUrl("sub/second.htm")));
  EXPECT_EQ(browser->documentTitle(), "Second Page");
  browser->backward();
  EXPECT_EQ(browser->documentTitle(), "First Page");
  EXPECT_EQ(Window(window)->windowTitle(), "Viewer Test");
  EXPECT_EQ(help_a_(0, LV_VIEWER_TEST_FILE, HH_HELP_CONTEXT, 20), window);
  EXPECT_EQ(browser->documentTitle(), "Second Page");
}

// Fault: the viewer laid out any page and took any picture and style
// sheet a page named: a topic of a table of megabytes blocked the program
// that asked for it for minutes, a picture of 4096 x 4096 pixels took
// 64 MB, and 15,000 style rules were tried on every element. A topic
// beyond the bounds gives no window; a link to such a page shows why it is
// not shown; pictures beyond their bounds, and style sheets without which
// alone a page is within its own, are left out, and named.
TEST_F(ControlTest, HeavyPagesAreNotShownAndHeavyPartsOfAPageAreLeftOut) {
  for (const std::uintptr_t context : {1001u, 1002u, 1003u, 1004u}) {
    EXPECT_EQ(help_a_(0, LV_HEAVY_PAGES_FILE, HH_HELP_CONTEXT, context), 0u) << context;
  }
  EXPECT_EQ(ViewerCount(), 0);
  const HhWindow window = help_a_(0, LV_HEAVY_PAGES_FILE, HH_HELP_CONTEXT, 10);
  ASSERT_NE(window, 0u);
  QTextBrowser* browser = Browser(Window(window));
  EXPECT_EQ(browser->documentTitle(), "Start");
  const QTextBlock text = browser->document()->firstBlock();
  EXPECT_EQ(text.text(), "Start");
  EXPECT_NE(text.begin().fragment().charFormat().foreground().color(), QColor("#f00"));
  const QVariant small = browser->loadResource(QTextDocument::ImageResource, browser->source().resolved(QUrl("small.png")));
  ASSERT_TRUE(small.canConvert<QImage>());
  EXPECT_EQ(small.value<QImage>().size(), QSize(12, 8));
  EXPECT_FALSE(browser->loadResource(QTextDocument::ImageResource, browser->source().resolved(QUrl("huge.png"))).isValid());
  // What is left out is said above the page.
  (void)browser->document()->documentLayout()->documentSize();
  auto* notice = Window(window)->findChild<QLabel*>("lv_help_left_out");
  ASSERT_NE(notice, nullptr);
  EXPECT_FALSE(notice->isHidden());
  EXPECT_EQ(notice->text().toStdString(),
            "Left out of this page: heavy.css: with it the page asks more of the viewer than a help page may. "
            "Left out of this page: huge.png: it has more pixels than a picture may (4 megapixels).");
  browser->setSource(browser->source().resolved(QUrl("big.htm")));
  EXPECT_EQ(browser->documentTitle(), "Page not shown");
  EXPECT_TRUE(browser->toPlainText().contains("This page is not shown: it is larger than a help page may be."))
      << browser->toPlainText().toStdString();
}

// Fault: the page measure guessed a page's cost from its characters, and
// guessed wrong both ways. Small pages whose spans grow into grids of
// millions of cells, or whose open style rule meets thousands of tags,
// were shown after minutes at hundreds of megabytes; a manual of 870 KB of
// preformatted text, a settings table of 700 rows and an office export of
// 180 KB, which the viewer lays out in a fraction of a second, were
// refused. Each page is now tried before it is shown.
TEST_F(ControlTest, PagesAreShownOrRefusedByWhatShowingThemTakes) {
  const struct Case {
    std::uintptr_t context;
    const char* title;  // nullptr: refused
  } cases[] = {
      {1005, nullptr},      // 20 rows of 30 cells spanning 9,999 columns
      {1006, nullptr},      // 200 rows of one such cell
      {1007, nullptr},      // 1,000 rows of a cell spanning 500 rows
      {1008, nullptr},      // an open style rule over 1,000 end tags and paragraphs
      {1009, nullptr},      // over 2,000 of each
      {1010, "Manual"},     // 870 KB of preformatted text
      {1011, "Settings"},   // 700 rows of 4 cells
      {1012, "Export"},     // 150 style rules, 1,500 paragraphs
  };
  for (const Case& c : cases) {
    const HhWindow window = help_a_(0, LV_HEAVY_PAGES_FILE, HH_HELP_CONTEXT, c.context);
    if (c.title == nullptr) {
      EXPECT_EQ(window, 0u) << c.context;
      continue;
    }
    ASSERT_NE(window, 0u) << c.context;
    EXPECT_EQ(Browser(Window(window))->documentTitle(), c.title);
  }
}

// Fault: of a page of 50 pictures of 800 x 600 pixels, 34 were shown and
// the rest were broken-picture icons, without a word why. They are all
// shown now; of 80, those beyond what a page's pictures may take are
// named above the page, with the reason.
TEST_F(ControlTest, APagesPicturesAreAllShownOrThoseLeftOutAreNamed) {
  const HhWindow window = help_a_(0, LV_HEAVY_PAGES_FILE, HH_HELP_CONTEXT, 1013);
  ASSERT_NE(window, 0u);
  QWidget* viewer = Window(window);
  QTextBrowser* browser = Browser(viewer);
  auto* notice = viewer->findChild<QLabel*>("lv_help_left_out");
  ASSERT_NE(notice, nullptr);
  // Laid out whole: every picture is read.
  (void)browser->document()->documentLayout()->documentSize();
  EXPECT_TRUE(notice->isHidden()) << notice->text().toStdString();
  EXPECT_TRUE(notice->text().isEmpty());
  ASSERT_EQ(help_a_(0, LV_HEAVY_PAGES_FILE, HH_HELP_CONTEXT, 1014), window);
  (void)browser->document()->documentLayout()->documentSize();
  EXPECT_FALSE(notice->isHidden());
  // 69 pictures of 1.92 MB fit in the 128 MB a page's pictures may take.
  EXPECT_EQ(notice->text().toStdString(),
            "Left out of this page: pic69.png, pic70.png, pic71.png, pic72.png, pic73.png, pic74.png, pic75.png, "
            "pic76.png and 3 more: the page's pictures would take more memory than a page's may (128 MB).");
  // Back on the page of 50, nothing is said.
  browser->backward();
  (void)browser->document()->documentLayout()->documentSize();
  EXPECT_TRUE(notice->isHidden());
}

TEST_F(ControlTest, CloseAllClosesEveryViewer) {
  ASSERT_NE(help_a_(0, LV_HELP_FILE, HH_HELP_CONTEXT, 1001), 0u);
  ASSERT_NE(help_a_(0, LV_VIEWER_TEST_FILE, HH_HELP_CONTEXT, 10), 0u);
  EXPECT_EQ(ViewerCount(), 2);
  help_a_(0, nullptr, HH_CLOSE_ALL, 0);
  EXPECT_EQ(ViewerCount(), 0);
}

TEST_F(ControlTest, TheLastSessionsEndClosesTheViewers) {
  std::uint32_t first = 0;
  std::uint32_t second = 0;
  help_a_(0, nullptr, HH_INITIALIZE, reinterpret_cast<std::uintptr_t>(&first));
  help_a_(0, nullptr, HH_INITIALIZE, reinterpret_cast<std::uintptr_t>(&second));
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, second);
  ASSERT_NE(help_a_(0, LV_HELP_FILE, HH_HELP_CONTEXT, 1001), 0u);
  help_a_(0, nullptr, HH_UNINITIALIZE, 12345);  // no such session
  help_a_(0, nullptr, HH_UNINITIALIZE, first);
  EXPECT_EQ(ViewerCount(), 1);
  help_a_(0, nullptr, HH_UNINITIALIZE, second);
  EXPECT_EQ(ViewerCount(), 0);
}

TEST_F(ControlTest, VersionEntryGivesTheFixedVersionDoubleWords) {
  std::uint32_t ms = 0xFFFFFFFF;
  std::uint32_t ls = 0xFFFFFFFF;
  EXPECT_EQ(version_(&ms, &ls), 1);
  EXPECT_EQ(ms, 0x00000001u);  // 0.1
  EXPECT_EQ(ls, 0x00000000u);  // .0.0
  EXPECT_EQ(version_(nullptr, &ls), 0);
}

TEST(HelpViewerProgram, RefusesBadArgumentsAndTopicsItCannotShow) {
  const std::string viewer = std::string("QT_QPA_PLATFORM=offscreen ") + LV_HH_VIEWER;
  EXPECT_EQ(WEXITSTATUS(std::system((viewer + " 2>/dev/null").c_str())), 2);
  EXPECT_EQ(WEXITSTATUS(std::system((viewer + " -mapid x1 a.chm 2>/dev/null").c_str())), 2);
  EXPECT_EQ(WEXITSTATUS(std::system((viewer + " -win -#mapid 1002 " + LV_HELP_FILE + " 2>/dev/null").c_str())), 1);
  EXPECT_EQ(WEXITSTATUS(std::system((viewer + " -mapid 1001 /no/such.chm 2>/dev/null").c_str())), 1);
}

}  // namespace
}  // namespace hhctrl
