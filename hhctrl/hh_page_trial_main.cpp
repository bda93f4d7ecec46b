// The trial helper of the help viewer (help_page_trial.h): reads the page
// it is given on its standard input into a document, as the viewer would,
// asking the viewer for each part the page names, lays it out at the given
// width and paints its first screen, then says so. The viewer watches its
// processor time and memory and stops it at the bounds of a help page.
//   hh_page_trial <processor seconds at the most>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>

#include "hhctrl/help_page_parts.h"
#include "hhctrl/help_page_trial.h"

namespace {

// The height of the first screen painted.
constexpr int kScreenHeight = 600;

bool ReadAll(int fd, char* into, std::size_t bytes) {
  while (bytes > 0) {
    const ssize_t got = read(fd, into, bytes);
    if (got <= 0) return false;
    into += got;
    bytes -= static_cast<std::size_t>(got);
  }
  return true;
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + at, bytes.size() - at);
    if (put <= 0) return false;
    at += static_cast<std::size_t>(put);
  }
  return true;
}

// The next frame from the viewer; the helper ends when there is none.
hhctrl::trial::Parsed NextFrame() {
  std::string head(5, '\0');
  if (!ReadAll(0, head.data(), head.size())) std::_Exit(3);
  const std::uint32_t length = hhctrl::trial::FrameLength(head);
  if (length > hhctrl::trial::kMaxFrame) std::_Exit(3);
  std::string payload(length, '\0');
  if (!ReadAll(0, payload.data(), payload.size())) std::_Exit(3);
  return {head[0], std::move(payload), 5 + std::size_t{length}};
}

std::string Expect(char kind) {
  hhctrl::trial::Parsed frame = NextFrame();
  if (frame.kind != kind) std::_Exit(3);
  return std::move(frame.payload);
}

// A part of the page, from the viewer's copy of the help file.
hhctrl::HelpPageParts::Object AskViewer(char kind, const std::string& path, std::uint64_t most) {
  if (!WriteAll(1, hhctrl::trial::Frame(kind, std::to_string(most) + "\n" + path))) std::_Exit(3);
  hhctrl::trial::Parsed answer = NextFrame();
  hhctrl::HelpPageParts::Object object;
  object.found = answer.kind != hhctrl::trial::kNotFound;
  if (answer.kind == hhctrl::trial::kBytes) object.bytes = std::move(answer.payload);
  return object;
}

class TrialDocument : public QTextDocument {
 public:
  TrialDocument(QUrl page, bool style_sheets)
      : page_(std::move(page)),
        style_sheets_(style_sheets),
        sheets_([](const std::string& path, std::uint64_t most) {
          return AskViewer(hhctrl::trial::kReadSheet, path, most);
        }),
        pictures_([](const std::string& path, std::uint64_t most) {
          return AskViewer(hhctrl::trial::kRead, path, most);
        }) {}

 protected:
  // Each part is kept once read, as the viewer's document keeps it.
  QVariant loadResource(int type, const QUrl& url) override {
    const std::optional<std::string> path = hhctrl::PartPath(page_, url);
    if (!path) return {};
    QVariant part;
    if (type == QTextDocument::StyleSheetResource && style_sheets_) part = sheets_.StyleSheet(*path);
    if (type == QTextDocument::ImageResource) part = pictures_.Image(*path);
    if (part.isValid()) addResource(type, url, part);
    return part;
  }

 private:
  QUrl page_;
  bool style_sheets_;
  // Each kind of part is asked for as such.
  hhctrl::HelpPageParts sheets_;
  hhctrl::HelpPageParts pictures_;
};

}  // namespace

int main(int argc, char** argv) {
  // Never beyond the viewer, and never beyond a bound of its own.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  const rlim_t seconds = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10;
  const rlimit cpu{seconds, seconds + 1};
  setrlimit(RLIMIT_CPU, &cpu);

  char platform_option[] = "-platform";
  char platform[] = "offscreen";
  char* qt_argv[] = {argv[0], platform_option, platform, nullptr};
  int qt_argc = 3;
  QGuiApplication app(qt_argc, qt_argv);

  const int width = std::atoi(Expect(hhctrl::trial::kWidth).c_str());
  const QString font = QString::fromStdString(Expect(hhctrl::trial::kFont));
  const QUrl page(QString::fromStdString(Expect(hhctrl::trial::kPage)));
  const bool style_sheets = Expect(hhctrl::trial::kSheets) == "1";
  if (width <= 0 || width > 100000) return 3;
  TrialDocument document(page, style_sheets);
  QFont default_font;
  if (!font.isEmpty() && default_font.fromString(font)) document.setDefaultFont(default_font);
  // Started: the font is loaded, and what follows is the page's.
  (void)QFontMetrics(document.defaultFont()).height();
  if (!WriteAll(1, hhctrl::trial::Frame(hhctrl::trial::kReady, ""))) return 3;

  const std::string html = Expect(hhctrl::trial::kHtml);
  hhctrl::SetUpHelpDocument(document);
  document.setBaseUrl(page);
  document.setUndoRedoEnabled(false);
  document.setHtml(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())));
  document.setTextWidth(width);
  (void)document.documentLayout()->documentSize();
  QImage screen(width, kScreenHeight, QImage::Format_ARGB32_Premultiplied);
  screen.fill(Qt::white);
  {
    QPainter painter(&screen);
    document.drawContents(&painter, QRectF(0, 0, width, kScreenHeight));
  }
  if (!WriteAll(1, hhctrl::trial::Frame(hhctrl::trial::kDone, ""))) return 3;
  // The viewer stops the helper once it has read that; nothing of the
  // helper's own end is the page's.
  pause();
  return 0;
}
