// Fuzz target: what decides whether the help viewer shows a page, over any
// page. The checks of its text and its trial (run with the helper the build
// makes) must end within their bounds; a page they let through must then
// be read, laid out and painted here, as the viewer does, within a small
// multiple of the trial's bound of processor time (this process runs with
// sanitizers), or the decision was wrong and the target stops.
#include <time.h>

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hhctrl/help_page_parts.h"
#include "hhctrl/help_page_text.h"
#include "hhctrl/help_page_trial.h"

namespace {

using std::chrono::milliseconds;

// The bounds of an unsanitized viewer (the helper is the normal build's);
// the clock's bound is wide, for a busy machine.
constexpr hhctrl::PageTrialBounds kBounds{milliseconds(500), std::uint64_t{384u << 20}, milliseconds(20000)};
// Reading a page here may take this many times the trial's bound: this
// process runs under AddressSanitizer, whose allocator makes Qt's layout
// of nested tables five times as slow as in the helper (0.27 s there,
// 1.40 s here for one such page), and the machine may be busy.
constexpr int kSlackFactor = 8;

// The parts every page may name: a small picture and a style sheet.
hhctrl::HelpPageParts::Object ReadPart(const std::string& path, std::uint64_t most) {
  static const std::string picture = [] {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::blue);
    image.save("/tmp/fuzz_page_trial_pic.png", "PNG");
    std::FILE* f = std::fopen("/tmp/fuzz_page_trial_pic.png", "rb");
    std::string bytes(4096, '\0');
    bytes.resize(f != nullptr ? std::fread(bytes.data(), 1, bytes.size(), f) : 0);
    if (f != nullptr) std::fclose(f);
    return bytes;
  }();
  hhctrl::HelpPageParts::Object object;
  std::string bytes;
  if (path == "/pic.png") bytes = picture;
  else if (path == "/look.css") bytes = "p { color: #123456; margin: 4px } td { border: 1px solid }";
  else return object;
  object.found = true;
  if (bytes.size() <= most) object.bytes = bytes;
  return object;
}

class Document : public QTextDocument {
 public:
  Document() : parts_(ReadPart) {}

 protected:
  QVariant loadResource(int type, const QUrl& url) override {
    const std::optional<std::string> path = hhctrl::PartPath(QUrl("chm:/page.htm"), url);
    if (!path) return {};
    if (type == QTextDocument::StyleSheetResource) return parts_.StyleSheet(*path);
    if (type == QTextDocument::ImageResource) return parts_.Image(*path);
    return {};
  }

 private:
  hhctrl::HelpPageParts parts_;
};

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static char platform_option[] = "-platform";
  static char platform[] = "offscreen";
  static char* qt_argv[] = {(*argv)[0], platform_option, platform, nullptr};
  static int qt_argc = 3;
  (void)argc;
  new QGuiApplication(qt_argc, qt_argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (64u << 10)) return 0;
  const std::string html(reinterpret_cast<const char*>(data), size);
  if (hhctrl::PageTextFault(html)) return 0;
  const hhctrl::PageTrialResult trial =
      hhctrl::TryPage(LV_HH_PAGE_TRIAL, {QUrl("chm:/page.htm"), html, 624, ""}, ReadPart, kBounds);
  if (trial.end == hhctrl::PageTrialResult::End::kCannotRun) {
    std::fprintf(stderr, "the trial cannot run: %s\n", trial.detail.c_str());
    std::abort();
  }
  // A trial stopped at a bound stopped soon after it.
  if (trial.cpu > kBounds.cpu + milliseconds(250)) std::abort();
  if (trial.end != hhctrl::PageTrialResult::End::kFits) return 0;
  // Shown: the viewer's own work.
  const double start = CpuSeconds();
  Document document;
  hhctrl::SetUpHelpDocument(document);
  document.setUndoRedoEnabled(false);
  document.setHtml(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())));
  document.setTextWidth(624);
  (void)document.documentLayout()->documentSize();
  QImage screen(624, 600, QImage::Format_ARGB32_Premultiplied);
  {
    QPainter painter(&screen);
    document.drawContents(&painter, QRectF(0, 0, 624, 600));
  }
  const double took = CpuSeconds() - start;
  if (took > kSlackFactor * 0.5) {
    std::fprintf(stderr, "shown, but took %.2f s here (its trial: %.2f s)\n", took,
                 static_cast<double>(trial.cpu.count()) / 1e6);
    std::abort();
  }
  return 0;
}
