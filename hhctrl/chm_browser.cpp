#include "hhctrl/chm_browser.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <utility>

#include "hhctrl/help_page_lengths.h"

namespace hhctrl {
namespace {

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

// What stands in the place of a page that is not shown.
QString NotShownPage(const std::string& why) {
  return QStringLiteral("<html><head><title>Page not shown</title></head><body><h3>Page not shown</h3><p>%1</p>"
                        "</body></html>")
      .arg(QString::fromStdString("This page is not shown: " + why + ".").toHtmlEscaped());
}

// The pictures of help pages; other formats (drawings among them, whose
// drawing takes what they ask) are not read.
bool IsPictureFormat(const QByteArray& format) {
  return format == "png" || format == "jpeg" || format == "jpg" || format == "gif" || format == "bmp";
}

}  // namespace

ChmBrowser::ChmBrowser(const ChmArchive& archive, QWidget* parent) : QTextBrowser(parent), archive_(archive) {
  setObjectName("lv_help_browser");
  setPalette(PaperPalette(palette()));
  // Links without a colour of their own take the page's link colour, not
  // the desktop's (which is chosen for the desktop's own background).
  document()->setDefaultStyleSheet(QStringLiteral("a { color: #0000ee; }"));
  // Links leave the file only by the user's own choice, never by a click
  // that the page decides.
  setOpenExternalLinks(false);
  // A word wider than the page runs on past its edge rather than being cut
  // anywhere: cutting a long word anywhere takes time that grows with the
  // square of its length.
  setWordWrapMode(QTextOption::WordWrap);
}

void ChmBrowser::doSetSource(const QUrl& name, QTextDocument::ResourceType) {
  QTextBrowser::doSetSource(name, QTextDocument::HtmlResource);
}

std::optional<std::string> ChmBrowser::ReadAtMost(const std::string& object, std::uint64_t most) const {
  const std::optional<std::uint64_t> size = archive_.Size(object);
  if (!size || *size > most) return std::nullopt;
  return archive_.Read(object);
}

std::optional<ChmBrowser::LoadedPage> ChmBrowser::LoadPage(const std::string& object) const {
  const std::optional<std::uint64_t> size = archive_.Size(object);
  if (!size) return std::nullopt;
  LoadedPage page;
  // A page too large is not even read.
  page.fault = SizeFault(*size);
  if (page.fault) return page;
  std::optional<std::string> bytes = archive_.Read(object);
  if (!bytes) return std::nullopt;
  page.work = MeasurePage(*bytes);
  page.fault = WorkFault(page.work);
  page.bytes = std::move(*bytes);
  return page;
}

std::optional<std::string> ChmBrowser::PageFault(const std::string& object) const {
  const std::optional<LoadedPage> page = LoadPage(object);
  return page ? page->fault : std::nullopt;
}

QVariant ChmBrowser::loadResource(int type, const QUrl& url) {
  // Style sheets and images come with the page's own relative names.
  QUrl resolved = url;
  if (url.isRelative()) {
    const QUrl base = document()->baseUrl().isEmpty() ? source() : document()->baseUrl();
    resolved = base.resolved(url);
  }
  if (resolved.scheme() != "chm") return {};
  const std::string object = archive_.ResolveName(resolved.path().toStdString());
  switch (type) {
    case QTextDocument::HtmlResource: return Page(object);
    case QTextDocument::StyleSheetResource: return StyleSheet(object);
    case QTextDocument::ImageResource: return Image(object);
    default: return {};
  }
}

QVariant ChmBrowser::Page(const std::string& object) {
  const std::optional<LoadedPage> page = LoadPage(object);
  if (!page) return {};
  if (page->fault) return NotShownPage(*page->fault);
  page_ = page->work;
  image_bytes_ = 0;
  return QString::fromUtf8(page->bytes.data(), static_cast<qsizetype>(page->bytes.size()));
}

QVariant ChmBrowser::StyleSheet(const std::string& object) {
  const std::optional<std::string> bytes = ReadAtMost(object, kMaxStyleSheetBytes);
  if (!bytes || !StyleLengthsFit(*bytes)) return {};
  const std::uint64_t work = page_.units + StyleWork(*bytes) * page_.elements;
  if (work > kMaxPageWork) return {};
  page_.units = work;
  return QString::fromUtf8(bytes->data(), static_cast<qsizetype>(bytes->size()));
}

QVariant ChmBrowser::Image(const std::string& object) {
  const std::optional<std::string> bytes = ReadAtMost(object, kMaxImageFileBytes);
  if (!bytes) return {};
  QByteArray data(bytes->data(), static_cast<qsizetype>(bytes->size()));
  QBuffer buffer(&data);
  QImageReader reader(&buffer);
  // The picture's size, from its header, before it is unpacked.
  const QSize size = reader.size();
  if (!IsPictureFormat(reader.format()) || size.isEmpty()) return {};
  const auto pixels = static_cast<std::uint64_t>(size.width()) * static_cast<std::uint64_t>(size.height());
  if (pixels > kMaxImagePixels || image_bytes_ + 4 * pixels > kMaxPageImageBytes) return {};
  QImage image;
  if (!reader.read(&image)) return {};
  image_bytes_ += static_cast<std::uint64_t>(image.sizeInBytes());
  return image;
}

}  // namespace hhctrl
