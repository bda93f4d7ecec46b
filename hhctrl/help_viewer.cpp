#include "hhctrl/help_viewer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QToolBar>
#include <algorithm>
#include <cstdint>

#include "hhctrl/viewer_placement.h"

namespace hhctrl {

QUrl TopicUrl(const std::string& object) {
  QUrl url;
  url.setScheme("chm");
  url.setPath(QString::fromStdString(object));
  return url;
}

namespace {

constexpr int kSystemTitleCode = 3;
// How often, and for how long after showing, the frame is looked at.
constexpr int kFrameCheckMs = 50;
constexpr int kFrameChecks = 20;

std::uint16_t Word(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// The page is paper: the help file's pages are written for dark text on a
// light page, so the browser keeps that page whatever the desktop's
// colours (on a dark desktop too their headings and table cells read).
QPalette PaperPalette(QPalette palette) {
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(g, QPalette::Base, Qt::white);
    palette.setColor(g, QPalette::Text, Qt::black);
    palette.setColor(g, QPalette::Link, QColor(0, 0, 238));
    palette.setColor(g, QPalette::LinkVisited, QColor(85, 26, 139));
  }
  palette.setColor(QPalette::Disabled, QPalette::Base, QColor(240, 240, 240));
  palette.setColor(QPalette::Disabled, QPalette::Text, QColor(96, 96, 96));
  return palette;
}

}  // namespace

std::string HelpFileTitle(const ChmArchive& archive) {
  // "#SYSTEM": a 32-bit version, then entries of a 16-bit code, a 16-bit
  // length and that many bytes (little-endian).
  const std::optional<std::string> system = archive.Read("/#SYSTEM");
  if (!system) return {};
  const std::string& bytes = *system;
  std::size_t at = 4;
  while (at + 4 <= bytes.size()) {
    const std::uint16_t code = Word(bytes, at);
    const std::uint16_t length = Word(bytes, at + 2);
    at += 4;
    if (at + length > bytes.size()) break;
    if (code == kSystemTitleCode) {
      std::string title = bytes.substr(at, length);
      title.erase(std::find(title.begin(), title.end(), '\0'), title.end());
      return title;
    }
    at += length;
  }
  return {};
}

QString ViewerTitle(const ChmArchive& archive) {
  const QString title = QString::fromStdString(HelpFileTitle(archive)).trimmed();
  if (!title.isEmpty()) return title;
  return QGuiApplication::applicationDisplayName() + " Help";
}

ChmBrowser::ChmBrowser(const ChmArchive& archive, QWidget* parent)
    : QTextBrowser(parent), archive_(archive) {
  setObjectName("lv_help_browser");
  setPalette(PaperPalette(palette()));
  // Links without a colour of their own take the page's link colour, not
  // the desktop's (which is chosen for the desktop's own background).
  document()->setDefaultStyleSheet(QStringLiteral("a { color: #0000ee; }"));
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
  setWindowTitle(ViewerTitle(*archive_));
  auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  close->setContext(Qt::WindowShortcut);
  connect(close, &QShortcut::activated, this, &QWidget::close);
  setCentralWidget(browser_);
  resize(640, 520);
  frame_check_.setInterval(kFrameCheckMs);
  connect(&frame_check_, &QTimer::timeout, this, &HelpViewer::KeepFrameInside);
}

void HelpViewer::PlaceNextTo(const QWidget* program_window) {
  const QWidget* near = program_window != nullptr ? program_window->window() : nullptr;
  QScreen* screen = near != nullptr ? near->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect available = screen->availableGeometry();
  const QMargins margins = FrameMargins(*this);
  const QSize outer_size = size().grownBy(margins).boundedTo(available.size());
  const QRect outer = near != nullptr ? PlaceBeside(near->frameGeometry(), outer_size, available)
                                      : QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, outer_size, available);
  // The window inside the frame is placed, not the frame: some window
  // managers apply a position asked for the frame to the window inside
  // it (openbox does so for a dialog's own window), which put the title
  // bar above the screen.
  setGeometry(outer.marginsRemoved(margins));
}

void HelpViewer::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  frame_checks_left_ = kFrameChecks;
  frame_check_.start();
}

void HelpViewer::KeepFrameInside() {
  const bool last = --frame_checks_left_ <= 0;
  if (last) frame_check_.stop();
  // Not framed yet: looked at again, the last time as a window without one.
  const bool framed = frameGeometry() != geometry();
  const QScreen* on = screen();
  if ((!framed && !last) || !isVisible() || on == nullptr) return;
  const QRect frame = frameGeometry();
  const QRect inside = MovedInside(frame, on->availableGeometry());
  if (inside == frame) return;
  const QMargins margins = framed ? FrameMargins(*this) : QMargins();
  setGeometry(inside.marginsRemoved(margins));
}

bool HelpViewer::ShowTopic(const std::string& object) {
  if (object.empty() || !archive_->Read(object)) return false;
  // The page shown already stays as it is, without a second history entry.
  if (browser_->source() != TopicUrl(object)) browser_->setSource(TopicUrl(object));
  return true;
}

}  // namespace hhctrl
