// The help viewer: one window per compiled help file, showing its topics in
// a text browser (chm_browser.h). Links between pages stay inside the file.
// The window's title is the file's own title (its "Title" option, such as
// "... Help"), so it is told apart from the program's windows; Esc closes
// it. Parts left out of the page shown (pictures and style sheets beyond
// their bounds) are named above it, with the reason, and in the program's
// error output.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <memory>
#include <string>

#include "hhctrl/chm_archive.h"
#include "hhctrl/chm_browser.h"

namespace hhctrl {

// Topic URLs are "chm:" + the object's path, so relative links resolve
// against the page that holds them.
QUrl TopicUrl(const std::string& object);

// The title a compiled help file gives itself (the title entry of its
// system object); empty when it has none.
std::string HelpFileTitle(const ChmArchive& archive);

// The viewer's title: the file's title, or the program's name and "Help"
// when the file has none.
QString ViewerTitle(const ChmArchive& archive);

class HelpViewer : public QMainWindow {
 public:
  explicit HelpViewer(std::unique_ptr<ChmArchive> archive);
  const ChmArchive& Archive() const { return *archive_; }
  // Shows the topic's page; false when the file has no such object, or
  // when the page may not be shown (why then says so).
  bool ShowTopic(const std::string& object, std::string* why = nullptr);
  ChmBrowser* Browser() const { return browser_; }
  // What the viewer says above the page of the parts left out of it.
  QLabel* LeftOutNotice() const { return left_out_; }
  // Before the first showing: next to the program's active window, on its
  // screen (the primary screen, centred, without one).
  void PlaceNextTo(const QWidget* program_window);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // For a short while after each showing, once the window manager has
  // framed the viewer: its frame is moved inside the screen if it was put
  // partly outside.
  void KeepFrameInside();
  // The notice and the error output, after the parts left out changed.
  void TellLeftOutParts();

  std::unique_ptr<ChmArchive> archive_;
  ChmBrowser* browser_;
  QLabel* left_out_;
  std::size_t left_out_told_ = 0;
  QTimer frame_check_;
  int frame_checks_left_ = 0;
};

}  // namespace hhctrl
