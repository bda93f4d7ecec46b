// The help viewer: one window per compiled help file, showing its topics in
// a text browser. Pages, images and style sheets come from the file; links
// between pages stay inside it. The window's title is the shown page's.
#pragma once

#include <QMainWindow>
#include <QTextBrowser>
#include <memory>

#include "hhctrl/chm_archive.h"

namespace hhctrl {

// Topic URLs are "chm:" + the object's path, so relative links resolve
// against the page that holds them.
QUrl TopicUrl(const std::string& object);

class ChmBrowser : public QTextBrowser {
 public:
  ChmBrowser(const ChmArchive& archive, QWidget* parent);
  QVariant loadResource(int type, const QUrl& url) override;

 private:
  const ChmArchive& archive_;
};

class HelpViewer : public QMainWindow {
 public:
  explicit HelpViewer(std::unique_ptr<ChmArchive> archive);
  const ChmArchive& Archive() const { return *archive_; }
  // Shows the topic's page; false when the file has no such object.
  bool ShowTopic(const std::string& object);
  ChmBrowser* Browser() const { return browser_; }

 private:
  std::unique_ptr<ChmArchive> archive_;
  ChmBrowser* browser_;
};

}  // namespace hhctrl
