#include "hhctrl/help_viewer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>

#include "hhctrl/viewer_placement.h"
#include "platform/qt/window_frame.h"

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

HelpViewer::HelpViewer(std::unique_ptr<ChmArchive> archive)
    : archive_(std::move(archive)), browser_(new ChmBrowser(*archive_, this)), left_out_(new QLabel(this)) {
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
  left_out_->setObjectName("lv_help_left_out");
  left_out_->setWordWrap(true);
  left_out_->setTextFormat(Qt::PlainText);
  left_out_->setMargin(4);
  left_out_->hide();
  auto* page = new QWidget(this);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(left_out_);
  column->addWidget(browser_, 1);
  setCentralWidget(page);
  browser_->OnPartsChanged([this] { TellLeftOutParts(); });
  resize(640, 520);
  frame_check_.setInterval(kFrameCheckMs);
  connect(&frame_check_, &QTimer::timeout, this, &HelpViewer::KeepFrameInside);
}

void HelpViewer::PlaceNextTo(const QWidget* program_window) {
  const QWidget* near = program_window != nullptr ? program_window->window() : nullptr;
  QScreen* screen = near != nullptr ? near->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect available = screen->availableGeometry();
  const QMargins margins = lv::qt::WindowFrameMargins(*this);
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
  const QMargins margins = framed ? lv::qt::WindowFrameMargins(*this) : QMargins();
  setGeometry(inside.marginsRemoved(margins));
}

void HelpViewer::TellLeftOutParts() {
  const std::vector<LeftOutPart>& parts = browser_->LeftOut();
  if (parts.size() < left_out_told_) left_out_told_ = 0;  // another page
  for (; left_out_told_ < parts.size(); ++left_out_told_) {
    const LeftOutPart& part = parts[left_out_told_];
    qWarning("%s: %s is left out of its page: %s", archive_->Path().c_str(), part.path.c_str(), part.why.c_str());
  }
  const std::string notice = hhctrl::LeftOutNotice(parts);
  left_out_->setText(QString::fromStdString(notice));
  left_out_->setVisible(!notice.empty());
}

bool HelpViewer::ShowTopic(const std::string& object, std::string* why) {
  if (object.empty() || !archive_->Size(object)) return false;
  // A viewer not shown yet lays its page out at the width it opens with.
  if (!isVisible() && layout() != nullptr) layout()->activate();
  if (const std::optional<std::string> fault = browser_->PageFault(object)) {
    if (why != nullptr) *why = object + " is not shown: " + *fault;
    return false;
  }
  // The page shown already stays as it is, without a second history entry.
  if (browser_->source() != TopicUrl(object)) browser_->setSource(TopicUrl(object));
  return true;
}

}  // namespace hhctrl
