// The HTML Help control as a program loads it: topics by context number in
// the viewer, pages, images, styles and links from the file, one window
// per file, and the commands that close every window and end a session.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextFragment>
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

TEST_F(ControlTest, ATopicByNumberOpensInTheViewerRaisedWithItsTitle) {
  const HhWindow window = help_a_(0, LV_HELP_FILE, HH_HELP_CONTEXT, 1005);
  ASSERT_NE(window, 0u);
  QWidget* viewer = Window(window);
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(viewer->windowTitle(), "Server Monitor");
  EXPECT_EQ(Browser(viewer)->documentTitle(), "Server Monitor");
  EXPECT_TRUE(QTest::qWaitForWindowActive(viewer));
  // The same file again: the same window, at the new topic.
  EXPECT_EQ(help_a_(0, LV_HELP_FILE, HH_HELP_CONTEXT, 2004), window);
  EXPECT_EQ(viewer->windowTitle(), "COM Port Settings");
  EXPECT_EQ(ViewerCount(), 1);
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
  EXPECT_EQ(Window(window)->windowTitle(), "Second Page");
  browser->backward();
  EXPECT_EQ(Window(window)->windowTitle(), "First Page");
  EXPECT_EQ(help_a_(0, LV_VIEWER_TEST_FILE, HH_HELP_CONTEXT, 20), window);
  EXPECT_EQ(browser->documentTitle(), "Second Page");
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
