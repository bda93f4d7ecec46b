#include "hhctrl/help_viewer.h"

#include <QImage>
#include <QToolBar>

namespace hhctrl {

QUrl TopicUrl(const std::string& object) {
  QUrl url;
  url.setScheme("chm");
  url.setPath(QString::fromStdString(object));
  return url;
}

ChmBrowser::ChmBrowser(const ChmArchive& archive, QWidget* parent)
    : QTextBrowser(parent), archive_(archive) {
  setObjectName("lv_help_browser");
  // Links leave the file only by the user's own choice, never by a click
  // that the page decides.
  setOpenExternalLinks(false);
}

QVariant ChmBrowser::loadResource(int type, const QUrl& url) {
  // Style sheets and images come with the page's own relative names.
  QUrl resolved = url;
  if (url.isRelative()) {
    const QUrl base = document()->baseUrl().isEmpty() ? source() : document()->baseUrl();
    resolved = base.resolved(url);
  }
  if (resolved.scheme() != "chm") return {};
  const std::optional<std::string> bytes = archive_.Read(archive_.ResolveName(resolved.path().toStdString()));
  if (!bytes) return {};
  const QByteArray data(bytes->data(), static_cast<qsizetype>(bytes->size()));
  if (type == QTextDocument::ImageResource) {
    QImage image;
    if (image.loadFromData(data)) return image;
    return {};
  }
  if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource) {
    return QString::fromUtf8(data);
  }
  return data;
}

HelpViewer::HelpViewer(std::unique_ptr<ChmArchive> archive)
    : archive_(std::move(archive)), browser_(new ChmBrowser(*archive_, this)) {
  setObjectName("lv_help_viewer");
  setAttribute(Qt::WA_QuitOnClose, false);
  auto* bar = addToolBar("Navigation");
  bar->setObjectName("lv_help_navigation");
  bar->setMovable(false);
  QAction* back = bar->addAction("Back", browser_, &QTextBrowser::backward);
  QAction* forward = bar->addAction("Forward", browser_, &QTextBrowser::forward);
  back->setEnabled(false);
  forward->setEnabled(false);
  connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
  connect(browser_, &QTextBrowser::sourceChanged, this, [this] { setWindowTitle(browser_->documentTitle()); });
  setCentralWidget(browser_);
  resize(640, 520);
}

bool HelpViewer::ShowTopic(const std::string& object) {
  if (object.empty() || !archive_->Read(object)) return false;
  // The page shown already stays as it is, without a second history entry.
  if (browser_->source() != TopicUrl(object)) browser_->setSource(TopicUrl(object));
  setWindowTitle(browser_->documentTitle());
  return true;
}

}  // namespace hhctrl
